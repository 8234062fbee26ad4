// The keys tool's core against kv2907keysrv on a free loopback port.
#include "LogLines.h"
#include "framework/AppIni.h"
#include "framework/Credentials.h"
#include "framework/CurlHttpClient.h"
#include "framework/GetGlobalIP.h"
#include "keys/ClientKeys.h"
#include "keys/KeysToolCore.h"
#include "keys/SvrCommand.h"
#include "link/AesBlock.h"
#include "link/Crc32.h"
#include "support/KeySrvProcess.h"
#include "support/TempProgram.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Counters are given as "allowed in-use" pairs. With otaa 10 10 no OTAA key is left; keylength 11
// gives 11 bytes of key data, which fill one 16-byte block.
const char kConfig[] = "[account]\n"
                       "company = Norv\n"
                       "user = tester\n"
                       "password = 290714\n"
                       "norv = 100 3\n"
                       "otaa = 10 10\n"
                       "sigfox = 5 1\n"
                       "abp = 2 0\n"
                       "[companies]\n"
                       "Norv\n"
                       "KV Sensors\n"
                       "[server]\n"
                       "keylength = 11\n";

class KeysToolE2E : public ::testing::Test
{
protected:
    // Forgetting the client key here and in TearDown keeps one test's SvrComm key registration
    // from reaching the next. The server's config is written before any test starts it.
    void SetUp() override
    {
        SetGlobalIPStop(); // no public-IP lookups from the identity record in tests
        TClientKeys::Instance().Forget();
        QFile config(program.Path(QStringLiteral("keysrv.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(kConfig);
    }
    void TearDown() override { TClientKeys::Instance().Forget(); }

    // Points the keys tool URL and the SvrComm address at the new server; tests that skip this
    // keep unreachable or default addresses.
    void StartServer(const QStringList& extra = {})
    {
        server = std::make_unique<TKeySrvProcess>(QStringList{QStringLiteral("--config"),
                                                              program.Path(QStringLiteral("keysrv.conf")),
                                                              QStringLiteral("--journal"), Journal()} +
                                                  extra);
        ASSERT_NE(server->Port(), 0);
        AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("URL1"), server->Url());
        AppIni().WriteString(QStringLiteral("SvrComm"), QStringLiteral("URL"), server->Address());
    }

    // The password is written to credentials before the core is created, because creation reads it
    // there. SetAccount runs after Initialize.
    TKeysToolCore& Core(const QString& password = QStringLiteral("290714"))
    {
        TCredentials().Write(Secrets::KeysToolPwd, password);
        core = std::make_unique<TKeysToolCore>();
        core->SetLog(log.Sink());
        core->Create();
        core->Initialize(false);
        core->SetAccount(QStringLiteral("Norv"), QStringLiteral("tester"));
        return *core;
    }

    QString Journal() const { return program.Path(QStringLiteral("journal.txt")); }

    TempProgram program;
    TLogLines log;
    std::unique_ptr<TKeySrvProcess> server;
    std::unique_ptr<TKeysToolCore> core;
};

TEST_F(KeysToolE2E, LoginReadsTheCounters)
{
    StartServer();
    TKeysToolCore& c = Core();
    QStringList statuses;
    QObject::connect(&c, &TKeysToolCore::statusChanged, [&](const QString& text, uint32_t colour) {
        statuses << text + QString::number(colour);
    });
    c.CheckLogin();
    EXPECT_TRUE(c.Connected());
    EXPECT_NE(c.Token(), 0u);
    const TKeyCounters& k = c.Counters();
    EXPECT_EQ(k.NorvAlowed, 100);
    EXPECT_EQ(k.NorvInUse, 3);
    EXPECT_EQ(k.LoRaOTAAAlowed, 10);
    EXPECT_EQ(k.LoRaOTAAInUse, 10);
    EXPECT_EQ(k.SFXAlowed, 5);
    EXPECT_EQ(k.SFXInUse, 1);
    EXPECT_EQ(k.LoRaABPAlowed, 2);
    EXPECT_EQ(k.LoRaABPInUse, 0);
    EXPECT_FALSE(c.Claims().Enabled(TClaim::LoRaOTAA)); // none left
    EXPECT_TRUE(c.Claims().Enabled(TClaim::Sigfox));
    EXPECT_TRUE(c.Claims().Enabled(TClaim::LoRaABPPool));
    // One green "OK" status for each request of the login, two in all, and nothing in the log when
    // every answer is good.
    EXPECT_EQ(statuses, QStringList(2, QStringLiteral("OK") + QString::number(clGreen)));
    EXPECT_TRUE(log.Lines().empty());
}

// The wrong password leaves token 0. GetNorvKeys_ then returns false without a log line even with
// the production flag set.
TEST_F(KeysToolE2E, RefusedLoginLeavesTheToolDisconnected)
{
    StartServer();
    TKeysToolCore& c = Core(QStringLiteral("999999"));
    c.CheckLogin();
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.Token(), 0u);
    // Before a login GetNorvKeys_ gives nothing and says nothing.
    c.SetProductionDataOK(true);
    QByteArray buf;
    EXPECT_FALSE(c.GetNorvKeys_(QStringLiteral("HW1"), buf));
    EXPECT_TRUE(buf.isEmpty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KeysToolE2E, GetKeysReturnsTheKeyBlockTheServerIssued)
{
    StartServer();
    TKeysToolCore& c = Core();
    c.CheckLogin();
    ASSERT_TRUE(c.Connected());
    c.SetProductionDataOK(true);
    c.Claims().Click(TClaim::Sigfox, true);
    // "A%B" appears in the journal's f field as A%2525B, encoded twice. The flags "10010" are
    // Sigfox and Norv only, one digit per claim in the window test's order: Sigfox, ABP pool,
    // OTAA, Norv, ABP auto.
    c.SetSelectedCompany(QStringLiteral("A%B"));
    QByteArray buf;
    ASSERT_TRUE(c.GetNorvKeys_(QStringLiteral("HW.0042"), buf));

    const QList<QMap<QString, QString>> journal = JournalLines(Journal());
    const QMap<QString, QString> issued = journal.value(journal.size() - 1); // the last GetKeys
    EXPECT_EQ(issued.value(QStringLiteral("hwid")), QStringLiteral("HW.0042"));
    EXPECT_EQ(issued.value(QStringLiteral("flags")), QStringLiteral("10010"));
    EXPECT_EQ(issued.value(QStringLiteral("appeui")), QStringLiteral("0000000000000000"));
    EXPECT_TRUE(issued.value(QStringLiteral("f")).endsWith(QStringLiteral("%09g%3DA%2525B")));
    const QByteArray keyData = QByteArray::fromHex(issued.value(QStringLiteral("key")).toLatin1());
    ASSERT_EQ(keyData.size(), 11);

    // The device's view: decrypt each block with DeviceKeysKey and check length, data and CRC.
    ASSERT_EQ(buf.size(), 16);
    const TAesKey key = AesKeyFromBytes(TCredentials().ReadKey128(Secrets::DeviceKeysKey));
    for (qsizetype at = 0; at < buf.size(); at += 16)
        AesDecrypt(std::span<uint8_t, 16>(reinterpret_cast<uint8_t*>(buf.data()) + at, 16), key);
    EXPECT_EQ(static_cast<uint8_t>(buf[0]), 11);
    EXPECT_EQ(buf.mid(1, 11), keyData);
    EXPECT_EQ(qFromLittleEndian<uint32_t>(buf.constData() + 12), Crc32(buf.left(12)));

    // The claim raised the counts from the config by one each: Norv from 3 to 4 and Sigfox from 1
    // to 2.
    EXPECT_EQ(c.Counters().NorvInUse, 4);
    EXPECT_EQ(c.Counters().SFXInUse, 2);
    // The logged reply masks the key data.
    const std::vector<TLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].colour, clGreen);
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral("e=********")));
    EXPECT_FALSE(lines[0].text.contains(issued.value(QStringLiteral("key")), Qt::CaseInsensitive));
}

// No server runs. The login fails on the closed port, and the red status and the only log line
// carry the same client error text.
TEST_F(KeysToolE2E, UnreachableServerShowsTheClientsError)
{
    TKeysToolCore& c = Core();
    c.SetKeyserverURLs(QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()), c.KeyserverURL2());
    QString status;
    uint32_t colour = 0;
    QObject::connect(&c, &TKeysToolCore::statusChanged, [&](const QString& t, uint32_t k) {
        status = t;
        colour = k;
    });
    c.CheckLogin();
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(colour, clRed);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, status);
    EXPECT_TRUE(status.contains(QStringLiteral("onnect"))) << status.toStdString();
}

// The server delays every answer by 300 ms. A 5000 ms limit lets the login through; the limit is
// read again at each CheckLogin, so 100 ms then times out.
TEST_F(KeysToolE2E, LateAnswerWithinAndBeyondTheTimeOut)
{
    StartServer({QStringLiteral("--delay-ms"), QStringLiteral("300")});
    TKeysToolCore& c = Core();
    AppIni().WriteInteger(QStringLiteral("KeysTool"), QStringLiteral("Timeout"), 5000);
    c.CheckLogin();
    EXPECT_TRUE(c.Connected());

    AppIni().WriteInteger(QStringLiteral("KeysTool"), QStringLiteral("Timeout"), 100);
    c.CheckLogin();
    EXPECT_FALSE(c.Connected());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_TRUE(log.Lines().back().text.contains(QStringLiteral("timed out")))
        << log.Texts().join('|').toStdString();
}

// With no key record, the first SvrComm call registers a key and then repeats the command, giving
// three lines. The 32-byte record is not readable by group or others.
TEST_F(KeysToolE2E, FirstSvrCommandRegistersTheKeyAndRetries)
{
    StartServer();
    TKeysToolCore& c = Core();
    ASSERT_FALSE(QFile::exists(TClientKeys::RecordPath()));
    c.CompanyDropDown();
    EXPECT_EQ(log.Texts(), (QStringList{QStringLiteral("Generating key and writing to server using RSA"),
                                        QStringLiteral("Retrying original command..."),
                                        QStringLiteral("SvrComm OK 2 companies")}));
    EXPECT_EQ(c.Companies(), (QStringList{QStringLiteral("Norv"), QStringLiteral("KV Sensors")}));
    QFile record(TClientKeys::RecordPath());
    EXPECT_EQ(record.size(), 32);
    EXPECT_EQ(record.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // The server knows the key now: one exchange, one line.
    log.Clear();
    c.CompanyDropDown();
    EXPECT_EQ(log.Texts(), QStringList{QStringLiteral("SvrComm OK 2 companies")});

    // A new server (another installation's view) does not: one registration again.
    server.reset();
    // The restarted server has no registration, so after Forget the next call again takes three
    // lines.
    TClientKeys::Instance().Forget();
    StartServer();
    log.Clear();
    c.CompanyDropDown();
    EXPECT_EQ(log.Texts().size(), 3);
    EXPECT_EQ(c.Companies().size(), 2);
}

// A wrong SvrComm password gives code -3 and an empty company list. After the password is
// restored, a direct SvrCommand with command 99 gives code -4 and one line.
TEST_F(KeysToolE2E, BadSvrCommLoginAndUnknownCommand)
{
    StartServer();
    TKeysToolCore& c = Core();
    TCredentials().Write(Secrets::SvrCommPassword, QStringLiteral("wrong"));
    c.CompanyDropDown();
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().code, -3);
    EXPECT_EQ(log.Lines().back().text, QStringLiteral("SvrComm Invalid Login login refused"));
    EXPECT_EQ(log.Lines().back().colour, clRed);
    EXPECT_TRUE(c.Companies().isEmpty());

    TCredentials().Write(Secrets::SvrCommPassword, QString::fromLatin1(KeySvrDefaults::SvrCommPassword));
    log.Clear();
    TCurlHttpClient http;
    TSvrCommEnv env{&http, QString::fromLatin1(KeySvrDefaults::SvrCommPassword), [] { return QString(); },
                    [] { return 0x1A2B3C4Du; }};
    const std::optional<TSvrCommReply> reply = SvrCommand(99, QString(), QByteArray(), log.Sink(), env);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, -4);
    EXPECT_EQ(log.Texts(), QStringList{QStringLiteral("SvrComm Invalid Cmd unknown command 99")});
}

// An unreachable SvrComm address gives one red line naming the address, and the company list is
// left empty.
TEST_F(KeysToolE2E, UnreachableSvrCommGivesOneErrorLine)
{
    TKeysToolCore& c = Core();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
    AppIni().WriteString(QStringLiteral("SvrComm"), QStringLiteral("URL"), address);
    c.CompanyDropDown();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(
        log.Lines()[0].text.startsWith(QStringLiteral("Error on \"") + address + QStringLiteral("\". \r\n")));
    EXPECT_EQ(log.Lines()[0].colour, clRed);
    EXPECT_TRUE(c.Companies().isEmpty());
}

} // namespace
