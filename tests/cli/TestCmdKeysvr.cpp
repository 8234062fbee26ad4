// kv2907 keysvr against kv2907keysrv on a free loopback port.
#include "CliRunner.h"
#include "framework/Credentials.h"
#include "framework/KVIniFile.h"
#include "framework/ProgramPath.h"
#include "link/AesBlock.h"
#include "link/Crc32.h"
#include "support/KeySrvProcess.h"
#include "support/TempProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The account allows each kind of key as a total and an amount already used, and the server hands
// out 12-byte keys.
const char kConfig[] = "[account]\ncompany = KV Test\nuser = jan\npassword = 123456\n"
                       "norv = 50 7\notaa = 20 5\nsigfox = 4 4\nabp = 3 1\n"
                       "[server]\nkeylength = 12\n";

class CmdKeysvr : public ::testing::Test
{
protected:
    // Writes the server's config, starts the server on a free port with a journal of issued keys,
    // and saves matching account settings. Every test starts with a fresh server and settings.
    void SetUp() override
    {
        QFile config(program.Path(QStringLiteral("keysrv.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(kConfig);
        config.close();
        server = std::make_unique<TKeySrvProcess>(QStringList{QStringLiteral("--config"), config.fileName(),
                                                              QStringLiteral("--journal"), Journal()});
        ASSERT_NE(server->Port(), 0);
        SaveAccount(QStringLiteral("KV Test"), QStringLiteral("jan"), QStringLiteral("123456"),
                    server->Url());
    }

    // Company, user and URL go into the settings INI. The password goes into the credentials
    // store. Tests call this again to replace the account with a wrong one.
    void SaveAccount(const QString& company, const QString& user, const QString& password, const QString& url)
    {
        TKVIniFile ini(SettingsPath());
        ini.WriteString(QStringLiteral("frmKeysTool"), QStringLiteral("ED_edCompany"), company);
        ini.WriteString(QStringLiteral("frmKeysTool"), QStringLiteral("ED_edUser"), user);
        ini.WriteString(QStringLiteral("KeysTool"), QStringLiteral("URL1"), url);
        TCredentials().Write(Secrets::KeysToolPwd, password);
    }

    CliRun Run(QStringList args)
    {
        // Every run is pointed at the temporary program's settings file, so the saved account and
        // URL are used.
        args << QStringLiteral("--settings") << SettingsPath();
        return RunCliOn(QStringList{QStringLiteral("keysvr")} + args);
    }

    QString Journal() const { return program.Path(QStringLiteral("journal.txt")); }

    TempProgram program;
    std::unique_ptr<TKeySrvProcess> server;
};

} // namespace

TEST_F(CmdKeysvr, InfoPrintsInUseAndRemaining)
{
    const CliRun run = Run({QStringLiteral("info")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Each line shows used then remaining, taken from the config's total and used. For norv "50
    // 7", that gives 7 and 50 - 7 = 43. Sigfox "4 4" leaves 0.
    EXPECT_EQ(run.out, QStringLiteral("Norv 7 43\nLoRaOTAA 5 15\nSigfox 4 0\nLoRaABP 1 2\n"));
}

TEST_F(CmdKeysvr, KeysPrintsTheMaskedReplyAndTheBlock)
{
    const CliRun run =
        Run({QStringLiteral("keys"), QStringLiteral("HW-77"), QStringLiteral("--flags"),
             QStringLiteral("10110"), QStringLiteral("--appeui"), QStringLiteral("70B3D57ED0000001")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QChar('\n'), Qt::SkipEmptyParts);
    // The masked reply line, then the encrypted key block in hex.
    ASSERT_EQ(lines.size(), 2);
    // Sigfox has none left; OTAA and Norv are granted.
    EXPECT_EQ(lines[0], QStringLiteral("a=4\tb=1\tc=6\td=8\te=********"));
    ASSERT_TRUE(lines[1].startsWith(QStringLiteral("block ")));
    QByteArray block = QByteArray::fromHex(lines[1].mid(6).toLatin1());
    // The block's hex must be uppercase.
    EXPECT_EQ(lines[1].mid(6), lines[1].mid(6).toUpper());
    ASSERT_EQ(block.size(), 32);

    QFile journal(Journal());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString issued = QString::fromUtf8(journal.readAll());
    // The journal records the request and what was granted. The first requested flag is dropped
    // because its kind has nothing left.
    EXPECT_TRUE(
        issued.startsWith(QStringLiteral("hwid=HW-77\tflags=10110\tgranted=00110\tappeui=70B3D57ED0000001")));
    const QByteArray keyData =
        QByteArray::fromHex(issued.section(QStringLiteral("key="), 1).trimmed().toLatin1());
    ASSERT_EQ(keyData.size(), 12);
    // The block is decrypted with the device-keys key from the credentials store, 16 bytes at a
    // time.
    const TAesKey key = AesKeyFromBytes(TCredentials().ReadKey128(Secrets::DeviceKeysKey));
    for (qsizetype at = 0; at < block.size(); at += 16)
        AesDecrypt(std::span<uint8_t, 16>(reinterpret_cast<uint8_t*>(block.data()) + at, 16), key);
    // Decrypted, byte 0 is the key length (12, from keylength), and bytes 1 to 12 are the key the
    // journal recorded.
    EXPECT_EQ(static_cast<uint8_t>(block[0]), 12);
    EXPECT_EQ(block.mid(1, 12), keyData);
    // The last four bytes hold the CRC-32 of the first 28, stored little-endian.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(block.constData() + 28), Crc32(block.left(28)));
}

TEST_F(CmdKeysvr, KeysDefaultsToTheNorvIdAndAZeroAppEui)
{
    const CliRun run = Run({QStringLiteral("keys"), QStringLiteral("HW-1")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QFile journal(Journal());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        journal.readAll().startsWith("hwid=HW-1\tflags=00010\tgranted=00010\tappeui=0000000000000000\t"));
}

TEST_F(CmdKeysvr, FailuresExitOneWithTheMessage)
{
    // Same server, wrong password: the server refuses the login, and nothing goes to standard
    // output.
    SaveAccount(QStringLiteral("KV Test"), QStringLiteral("jan"), QStringLiteral("wrong"), server->Url());
    CliRun run = Run({QStringLiteral("info")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("Login refused"))) << run.err.toStdString();

    // Nothing listens on this port, so the request fails to connect. "onnect" matches the message
    // whether "connect" is capitalised or not.
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());
    SaveAccount(QStringLiteral("KV Test"), QStringLiteral("jan"), QStringLiteral("123456"), closed);
    run = Run({QStringLiteral("keys"), QStringLiteral("HW-1")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("onnect"))) << run.err.toStdString();
}

TEST_F(CmdKeysvr, BadArgumentsAreUsageErrors)
{
    // In order: no subcommand, an unknown one, an extra argument to info, keys without a HWID,
    // flags that are too short, flags with a digit other than 0 or 1, a non-hex AppEUI, and
    // --appeui without a value.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("nope")},
        {QStringLiteral("info"), QStringLiteral("extra")},
        {QStringLiteral("keys")},
        {QStringLiteral("keys"), QStringLiteral("HW"), QStringLiteral("--flags"), QStringLiteral("0001")},
        {QStringLiteral("keys"), QStringLiteral("HW"), QStringLiteral("--flags"), QStringLiteral("00012")},
        {QStringLiteral("keys"), QStringLiteral("HW"), QStringLiteral("--appeui"), QStringLiteral("XYZ")},
        {QStringLiteral("keys"), QStringLiteral("HW"), QStringLiteral("--appeui")},
    };
    for (const QStringList& args : cases) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage: kv2907 keysvr")));
    }
}

// An id with a control character would carry fields of its own into the request (a TAB and
// "c=11111" claimed four kinds of keys nobody asked for): it is refused before any request.
TEST_F(CmdKeysvr, HwidWithAControlCharacterIsRefusedBeforeAnyRequest)
{
    for (const QString& hwid :
         {QStringLiteral("X\tc=11111"), QStringLiteral("X\r\nc=11111"), QStringLiteral("X\nc=11111"),
          QStringLiteral("X\x1B[2J"), QStringLiteral("X\x7F")}) {
        const CliRun run =
            Run({QStringLiteral("keys"), hwid, QStringLiteral("--flags"), QStringLiteral("00010")});
        // Refusing the id is a usage error (exit code 2), and the message names the cause.
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kv2907 keysvr: HWID holds a control character: ")))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The journal is missing or empty, which shows the server issued nothing.
    EXPECT_FALSE(QFile::exists(Journal()) && QFileInfo(Journal()).size() > 0);
}

// The simulated key server answers --help with its usage, not with a complaint.
TEST(KeySrvProgram, HelpPrintsTheUsage)
{
    QProcess p;
    // Starts the real server executable, with no test fixture.
    p.start(QStringLiteral(KV_BIN_DIR "/kv2907keysrv"), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("usage: kv2907keysrv"));
    // Help goes only to standard output, with exit code 0.
    EXPECT_TRUE(p.readAllStandardError().isEmpty());
}
