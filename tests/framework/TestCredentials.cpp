/*
 * Tests where TCredentials keeps its file, what it returns when there is none, and that writes
 * make an owner-only INI file apart from the settings file. A file that others can read or write
 * is ignored with a notice, and a malformed 128-bit key raises an error naming the key but not its
 * value. Each case runs inside its own TempProgram, and the credentials file lies beside the
 * program path it sets.
 */
#include "framework/Credentials.h"
#include "framework/KVIniFile.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"
#include "support/TempProgram.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Returns only the permission bits, as 0600, or -1 when stat fails, so a missing file fails every
// mode comparison.
int ModeOf(const QString& path)
{
    struct stat st
    {
    };
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

constexpr char kLinkKey[] = "00112233445566778899AABBCCDDEEFF";

} // namespace

TEST(Credentials, LivesBesideTheSettingsFile)
{
    TempProgram program;
    EXPECT_EQ(CredentialsPath(), program.Path("kv2907tool.cred"));
    EXPECT_EQ(TCredentials().FileName(), CredentialsPath());
}

TEST(Credentials, DefaultsWithoutAFile)
{
    TempProgram program;
    const TCredentials cred;
    EXPECT_TRUE(cred.Notice().isEmpty());
    EXPECT_EQ(cred.Read(Secrets::DeviceLinkKey), QLatin1String(KvDefaults::DeviceLinkKey));
    EXPECT_EQ(cred.ReadKey128(Secrets::DeviceKeysKey), QByteArray::fromHex(KvDefaults::DeviceKeysKey));
    EXPECT_EQ(QByteArray(KvDefaults::DeviceLinkKey).size(), 32);
    EXPECT_NE(QByteArray(KvDefaults::DeviceLinkKey), QByteArray(KvDefaults::DeviceKeysKey));
}

TEST(Credentials, WriteCreatesAnOwnerOnlyIniFile)
{
    TempProgram program;
    TCredentials cred;
    cred.Write(Secrets::DeviceLinkKey, kLinkKey);
    EXPECT_EQ(ModeOf(cred.FileName()), 0600);
    cred.Write(Secrets::DeviceKeysKey, "FFEEDDCCBBAA99887766554433221100");
    EXPECT_EQ(ModeOf(cred.FileName()), 0600); // kept on rewrite

    EXPECT_EQ(TKVIniFile(cred.FileName()).ReadString("Keys", "DeviceLinkKey", ""), kLinkKey);
    EXPECT_EQ(cred.ReadKey128(Secrets::DeviceLinkKey), QByteArray::fromHex(kLinkKey));
    EXPECT_EQ(cred.Read(Secrets::DeviceKeysKey), "FFEEDDCCBBAA99887766554433221100");
    EXPECT_FALSE(QFile::exists(SettingsPath())); // never in the settings file
}

// A file others can read is ignored with a notice, and not written to.
TEST(Credentials, FileOpenToOthersIsIgnored)
{
    // Each mode adds a single read or write bit for group or others to 0600, so every such bit
    // must be refused on its own.
    for (const int mode : {0640, 0604, 0620, 0602}) {
        TempProgram program;
        TCredentials cred;
        cred.Write(Secrets::DeviceLinkKey, kLinkKey);
        ASSERT_EQ(chmod(QFile::encodeName(cred.FileName()).constData(), mode), 0);

        EXPECT_TRUE(cred.Notice().contains(cred.FileName())) << std::oct << mode;
        EXPECT_EQ(cred.Read(Secrets::DeviceLinkKey), QLatin1String(KvDefaults::DeviceLinkKey));
        // Writing to a refused file throws rather than replacing it; the next two checks show that
        // content and mode stay unchanged.
        EXPECT_THROW(cred.Write(Secrets::DeviceLinkKey, "FFEEDDCCBBAA99887766554433221100"), KvError);
        EXPECT_EQ(TKVIniFile(cred.FileName()).ReadString("Keys", "DeviceLinkKey", ""), kLinkKey);
        EXPECT_EQ(ModeOf(cred.FileName()), mode);
    }
}

TEST(Credentials, MalformedKeyRaisesWithoutShowingIt)
{
    // Too short, a non-hex digit, too long, and a value wrong in both length and digits: each must
    // be refused.
    for (const char* value : {"0011223344556677", "00112233445566778899AABBCCDDEEFG",
                              "00112233445566778899AABBCCDDEEFF00", "zz"}) {
        TempProgram program;
        TCredentials cred;
        cred.Write(Secrets::DeviceLinkKey, value);
        try {
            cred.ReadKey128(Secrets::DeviceLinkKey);
            // Reaching this line means the bad key was accepted.
            ADD_FAILURE() << value;
        } catch (const KvError& e) {
            EXPECT_TRUE(e.message().contains("DeviceLinkKey")) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String(value))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("'$")) << e.message().toStdString();
        }
    }
}
