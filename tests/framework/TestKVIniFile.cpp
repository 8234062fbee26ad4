/*
 * Tests the INI settings store reached through AppIni() and TKVIniFile, and the program-path
 * helpers that name its file and data folder. Tests build a TempProgram first, so SettingsPath()
 * and DataDir() point into a fresh folder. Files are then written raw with WriteAll and checked
 * byte for byte with ReadAll, which pins down exactly what the store reads and writes. The cases
 * cover value encodings, edits that keep the rest of the file, files in legacy encodings, refused
 * or unreadable files raising KvError, atomic replacement, concurrent writers, and parsing again
 * only when the file has changed.
 */
#include "framework/AppIni.h"
#include "framework/FormSettings.h"
#include "framework/KVIniFile.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"
#include "support/TempProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty file compare the same.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from the helper: after a failed open the calling test
// carries on, but it is marked failed.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ProgramPaths, SettingsAndDataFollowTheProgramName)
{
    // The settings file takes the program's base name with .ini in place of the extension. The
    // data folder adds _Data with a trailing slash.
    TempProgram prog(QStringLiteral("Prog.exe"));
    EXPECT_EQ(SettingsPath(), prog.Path(QStringLiteral("Prog.ini")));
    EXPECT_EQ(DataDir(), prog.Path(QStringLiteral("Prog_Data/")));

    // SetProgramPath changes the name used by later calls while the folder stays the same.
    SetProgramPath(prog.Path(QStringLiteral("Other.exe")));
    EXPECT_EQ(SettingsPath(), prog.Path(QStringLiteral("Other.ini")));

    // No extension: appended; a dot in a folder name is not an extension.
    SetProgramPath(prog.Path(QStringLiteral("v1.2/kv2907tool")));
    EXPECT_EQ(SettingsPath(), prog.Path(QStringLiteral("v1.2/kv2907tool.ini")));
    EXPECT_EQ(DataDir(), prog.Path(QStringLiteral("v1.2/kv2907tool_Data/")));
}

TEST(ProgramPaths, DataDirIsCreatedWithParentsEveryCall)
{
    TempProgram prog;
    // Two missing parent levels, a and b, must be created by DataDir itself.
    SetProgramPath(prog.Path(QStringLiteral("a/b/tool")));
    const QString dir = DataDir();
    EXPECT_TRUE(QFileInfo(dir).isDir());
    // Removing the folder and calling again shows that DataDir creates it again on each call, not
    // only on the first.
    QDir(dir).removeRecursively();
    EXPECT_EQ(DataDir(), dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

TEST(KVIniFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    TempProgram prog;
    TKVIniFile& ini = AppIni();
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "k", 42), 42);
    EXPECT_TRUE(ini.ReadBool("S", "k", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "k", 1.5), 1.5);
    EXPECT_FALSE(QFile::exists(SettingsPath()));

    ini.WriteString("Sec", "Key", "value");
    // The first write creates the file with CR LF line ends and no blanks around the equals sign.
    EXPECT_EQ(ReadAll(SettingsPath()), QByteArray("[Sec]\r\nKey=value\r\n"));
}

TEST(KVIniFile, ValueEncodings)
{
    // One table row: the stored text, the expected ReadInteger result with default 99, and the
    // expected ReadBool result with default false.
    struct Case
    {
        const char* stored;
        int asInt;   // default 99
        bool asBool; // default false
    };
    // Decimal, signed, 0x and $ hex all parse. 0xFFFFFFFF reads as -1, while decimal 4294967295
    // falls back to 99. Surrounding blanks are ignored but trailing letters are not. The bool is
    // true exactly where a nonzero integer was read, and any unparsable text gives the default
    // false.
    const Case cases[] = {
        {"12", 12, true},     {"-7", -7, true},          {"0x1F", 31, true},
        {"$1F", 31, true},    {"0xFFFFFFFF", -1, true},  {"0", 0, false},
        {"7", 7, true},       {"yes", 99, false},        {"", 99, false},
        {"12abc", 99, false}, {"4294967295", 99, false}, {" 5 ", 5, true},
    };
    TempProgram prog;
    for (const Case& c : cases) {
        // The file uses a lower-case section and key and bare LF line ends, yet it is read as S
        // and K. Every pass therefore also checks case-insensitive lookup, and each pass must see
        // the file just rewritten.
        WriteAll(SettingsPath(), QByteArray("[s]\nk=") + c.stored + "\n");
        EXPECT_EQ(AppIni().ReadInteger("S", "K", 99), c.asInt) << c.stored;
        EXPECT_EQ(AppIni().ReadBool("S", "K", false), c.asBool) << c.stored;
    }

    TKVIniFile& ini = AppIni();
    // Values are written through one reference, then read back raw with ReadString to pin their
    // stored formats.
    ini.WriteBool("B", "t", true);
    ini.WriteBool("B", "f", false);
    ini.WriteFloat("F", "x", 3.25);
    ini.WriteFloat("F", "big", 1e20);
    ini.WriteDateTime("D", "dt", QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    // Bools are stored as 1 and 0.
    EXPECT_EQ(ini.ReadString("B", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("B", "f", ""), "0");
    EXPECT_EQ(ini.ReadString("F", "x", ""), "3.25");
    // Large floats use an upper-case E with no plus sign or padding: 1e20 is stored as 1E20.
    EXPECT_EQ(ini.ReadString("F", "big", ""), "1E20");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "big", 0), 1e20);
    // Date-times are stored as a day number with the time of day as a fraction, so 12:00 adds 0.5.
    EXPECT_EQ(ini.ReadString("D", "dt", ""), "36526.5");
    EXPECT_EQ(ini.ReadDateTime("D", "dt", {}), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    // A missing key gives the float default.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "nope", -2.5), -2.5);

    // Fifteen digits would round these beyond the largest double, and the value would read back as
    // the default (a fuzzing find).
    for (double extreme : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        ini.WriteFloat("F", "extreme", extreme);
        // EXPECT_EQ, not EXPECT_DOUBLE_EQ, so both signs must come back exactly.
        EXPECT_EQ(ini.ReadFloat("F", "extreme", 0), extreme)
            << qPrintable(ini.ReadString("F", "extreme", ""));
    }
}

TEST(KVIniFile, WritesKeepEverythingElseInTheFile)
{
    TempProgram prog;
    // A hand-written file with a leading comment, an indented comment, blanks and quotes around a
    // value, a blank line, and a section the program does not use.
    const QByteArray original = "; written by hand\r\n"
                                "[Alpha]\r\n"
                                "One=1\r\n"
                                "  ; keep me\r\n"
                                "Two = \"quoted\"\r\n"
                                "\r\n"
                                "[Unknown]\r\n"
                                "Stranger=here\r\n";
    WriteAll(SettingsPath(), original);
    TKVIniFile& ini = AppIni();
    // Lookup ignores case in sections and keys. The blanks around = and the surrounding quotes are
    // stripped on read.
    EXPECT_EQ(ini.ReadString("ALPHA", "two", ""), "quoted");

    ini.WriteString("alpha", "ONE", "10");  // replaces in place, keeps the file's spelling
    ini.WriteString("Alpha", "Three", "3"); // appended after the section's last line
    ini.WriteString("New", "K", "v");       // new section at the end
    // The added key lands before the blank line that ends Alpha, and the new section is preceded
    // by a blank line.
    EXPECT_EQ(ReadAll(SettingsPath()), QByteArray("; written by hand\r\n"
                                                  "[Alpha]\r\n"
                                                  "One=10\r\n"
                                                  "  ; keep me\r\n"
                                                  "Two = \"quoted\"\r\n"
                                                  "Three=3\r\n"
                                                  "\r\n"
                                                  "[Unknown]\r\n"
                                                  "Stranger=here\r\n"
                                                  "\r\n"
                                                  "[New]\r\n"
                                                  "K=v\r\n"));
    // ReadSection lists keys in file order and file spelling, without the comment lines.
    EXPECT_EQ(ini.ReadSection("alpha"), QStringList({"One", "Two", "Three"}));
    ini.DeleteKey("Alpha", "Two");
    ini.EraseSection("unknown");
    EXPECT_FALSE(ini.ValueExists("Alpha", "Two"));
    // Sections come back in file order and file spelling. Unknown was erased despite the
    // lower-case name.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Alpha", "New"}));
}

TEST(KVIniFile, FilesFromTheWindowsProgramRead)
{
    TempProgram prog;
    // Windows-1252 "é" and a UTF-16 file with BOM.
    WriteAll(SettingsPath(), QByteArray("[S]\r\nName=caf\xE9\r\n"));
    // The lone byte is not valid UTF-8, so it is read as Windows-1252.
    EXPECT_EQ(AppIni().ReadString("S", "Name", ""), QString::fromUtf8("café"));

    const QString text = QString::fromUtf8("[S]\r\nName=Zoë\r\n");
    // The FF FE byte order mark followed by the string's raw 16-bit code units.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteAll(SettingsPath(), utf16);
    EXPECT_EQ(AppIni().ReadString("s", "name", ""), QString::fromUtf8("Zoë"));
    AppIni().WriteString("S", "Other", "x"); // rewritten as UTF-8
    EXPECT_EQ(ReadAll(SettingsPath()), QString::fromUtf8("[S]\r\nName=Zoë\r\nOther=x\r\n").toUtf8());
}

TEST(KVIniFile, RefusedWriteRaisesWithPathAndStoreStaysUsable)
{
    TempProgram prog;
    TKVIniFile& ini = AppIni();
    // A folder where the file should be makes the system refuse the write, also for root.
    ASSERT_TRUE(QDir().mkpath(SettingsPath()));
    try {
        // The write must throw a KvError whose message contains the settings path.
        ini.WriteString("S", "b", "2");
        FAIL() << "write over a folder succeeded";
    } catch (const KvError& e) {
        EXPECT_TRUE(e.message().contains(SettingsPath())) << e.message().toStdString();
    }
    // After the failure the program folder holds no regular file at all.
    EXPECT_EQ(QDir(prog.Dir()).entryList(QDir::Files), QStringList());
    // Once the folder is gone, the same object writes and reads normally, so the failure left it
    // usable.
    ASSERT_TRUE(QDir(SettingsPath()).removeRecursively());
    ini.WriteString("S", "b", "2");
    EXPECT_EQ(ini.ReadString("S", "b", ""), "2");

    // A path whose parent folders do not exist also throws, rather than having the folders
    // created.
    TKVIniFile missingFolder(prog.Path(QStringLiteral("no/such/dir/x.ini")));
    EXPECT_THROW(missingFolder.WriteString("S", "k", "v"), KvError);
}

TEST(KVIniFile, ReadOnlyFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files";
    TempProgram prog;
    AppIni().WriteString("S", "a", "1");
    // Only the owner read bit is left, so the next write must be refused.
    QFile::setPermissions(SettingsPath(), QFile::ReadOwner);
    EXPECT_THROW(AppIni().WriteString("S", "b", "2"), KvError);
    // The earlier value survives and the refused key was not written.
    EXPECT_EQ(AppIni().ReadString("S", "a", ""), "1");
    EXPECT_FALSE(AppIni().ValueExists("S", "b"));
}

TEST(KVIniFile, LineBreakInValueCannotPlantKeys)
{
    TempProgram prog;
    // A value with CR LF, or a key containing =, is refused with KvError before anything is
    // written, so no Evil section appears.
    EXPECT_THROW(AppIni().WriteString("S", "k", "x\r\n[Evil]\r\nk=1"), KvError);
    EXPECT_THROW(AppIni().WriteString("S", "a=b", "v"), KvError);
    EXPECT_FALSE(AppIni().SectionExists("Evil"));
}

TEST(KVIniFile, WritesAreAtomicReplacements)
{
    TempProgram prog;
    TKVIniFile& ini = AppIni();
    ini.WriteString("S", "a", "1");
    // Owner-only read and write before the second write, so the check below can see whether the
    // mode is kept.
    QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::WriteOwner);
    ini.WriteString("S", "b", "2");
    // No temporary file is left behind and the permissions of the file are kept.
    EXPECT_EQ(QDir(prog.Dir()).entryList(QDir::Files), QStringList({"kv2907tool.ini"}));
    // Group and other read bits stay clear, so the replaced file did not take a wider default
    // mode.
    EXPECT_EQ(QFile::permissions(SettingsPath()) & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(KVIniFile, ConcurrentWritersLoseNothing)
{
    TempProgram prog;
    // Threads 0 and 2 share section T0, and threads 1 and 3 share T1, so writers contend within a
    // section as well as on the file.
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread uses its own store object on the same file.
            TKVIniFile ini(SettingsPath());
            for (int k = 0; k < kKeys; ++k)
                ini.WriteInteger(QStringLiteral("T%1").arg(t % 2), QStringLiteral("k%1_%2").arg(t).arg(k), k);
        });
    }
    for (auto& th : threads)
        th.join();
    // A fresh store reads all 100 keys. The default -1 would show any key a writer lost.
    TKVIniFile ini(SettingsPath());
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(
                ini.ReadInteger(QStringLiteral("T%1").arg(t % 2), QStringLiteral("k%1_%2").arg(t).arg(k), -1),
                k);
}

TEST(FormSettings, OwnSectionOrGlobal)
{
    TempProgram prog;
    // Each Save/Load call ends with a flag: true uses the shared Global section, false uses the
    // form's own section.
    const TFormSettings frmA(QStringLiteral("frmA"));
    frmA.SaveRegInteger("Count", 5, true);
    EXPECT_TRUE(AppIni().ReadString("Global", "Count", "").compare("5") == 0);
    // The form's own section lacks Count, so the default 0 comes back.
    EXPECT_EQ(frmA.LoadRegInteger("Count", 0, false), 0);
    EXPECT_EQ(frmA.LoadRegInteger("Count", 0, true), 5);

    frmA.SaveRegBool("Flag", true, false);
    EXPECT_EQ(AppIni().ReadString("frmA", "Flag", ""), "1");
    frmA.SaveRegDouble("X", 0.5, false);
    // An object named FRMA reads frmA's value, so form sections match regardless of case.
    EXPECT_DOUBLE_EQ(TFormSettings(QStringLiteral("FRMA")).LoadRegDouble("X", 0, false), 0.5);
    frmA.SaveRegString("S", "text", false);
    // frmB does not see frmA's key and gets its default.
    EXPECT_EQ(TFormSettings(QStringLiteral("frmB")).LoadRegString("S", "none", false), "none");
}

// A settings file that exists but cannot be read is an error for reads and writes alike, and is
// never replaced by the few keys a write knows.
TEST(KVIniFile, UnreadableFileIsAnErrorAndNeverWrittenOver)
{
    TempProgram prog;
    // Each case makes the path unreadable in a different way. needsNonRoot marks the case that
    // root could still read.
    struct Case
    {
        const char* what;
        std::function<void(const QString&)> make;
        bool needsNonRoot;
    };
    const QByteArray original = "; comment\r\n[Comport]\r\nPortDir=/dev/x\r\n";
    const std::vector<Case> cases = {
        {"no read permission",
         [&](const QString& p) {
             WriteAll(p, original);
             QFile::setPermissions(p, QFileDevice::WriteOwner);
         },
         true},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, false},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         false},
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0)
            continue;
        // The file name comes from the case text with underscores for spaces, for example
        // no_read_permission.ini.
        const QString path =
            prog.Path(QStringLiteral("%1.ini").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        c.make(path);
        TKVIniFile ini(path);
        // Even a read throws here, unlike a missing file, which gives the default.
        EXPECT_THROW(ini.ReadString("KeysTool", "URL2", "d"), KvError) << c.what;
        try {
            ini.WriteString("KeysTool", "URL2", "http://x");
            ADD_FAILURE() << c.what << ": the write went through";
        } catch (const KvError& e) {
            EXPECT_TRUE(e.message().contains(path)) << c.what << ": " << e.message().toStdString();
        }
        // Restores read and write so the content can be checked. For the folder and FIFO this only
        // changes their mode.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (c.needsNonRoot) {
            // Only the permission case has content to compare, and it must match the bytes that
            // were there before the write.
            EXPECT_EQ(ReadAll(path), original) << c.what;
        }
        // The folder must still be a folder, and the other paths must not have turned into one.
        EXPECT_EQ(QFileInfo(path).isDir(), QString::fromLatin1(c.what) == "a folder");
    }
}

// Reading many keys parses the file once; a change by another writer is seen at the next read.
TEST(KVIniFile, FileIsParsedOncePerChangeNotPerKey)
{
    TempProgram prog;
    QByteArray text = "[S]\r\n";
    // 100 keys, k0 to k99, each holding its own number.
    for (int i = 0; i < 100; ++i)
        text += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    WriteAll(SettingsPath(), text);
    // A stamp is trusted once the file's last change lies a clock step in the past.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    TKVIniFile ini(SettingsPath());
    // The parse counter is shared by all stores, so only the difference around the loop is
    // checked.
    const qint64 before = SettingsFileParses();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(ini.ReadInteger("S", QStringLiteral("k%1").arg(i), -1), i);
    // 300 reads may cost at most two parses.
    EXPECT_LE(SettingsFileParses() - before, 2);

    WriteAll(SettingsPath(), "[S]\r\nk1=one\r\n"); // in place, by another program
    // The in-place change is seen although no write went through this store.
    EXPECT_EQ(ini.ReadString("S", "k1", ""), "one");
    ini.WriteString("S", "k1", "two");
    // The write was built on the new contents and is visible to a new object.
    EXPECT_EQ(TKVIniFile(SettingsPath()).ReadString("S", "k1", ""), "two");
}
