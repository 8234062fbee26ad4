// The keys tool's core with a scripted server: the window's checks, settings and credentials.
#include "LogLines.h"
#include "framework/AppIni.h"
#include "framework/Colors.h"
#include "framework/Credentials.h"
#include "framework/GetGlobalIP.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"
#include "framework/ShownText.h"
#include "keys/Aes256Cbc.h"
#include "keys/Base64.h"
#include "keys/KeysToolCore.h"
#include "support/TempProgram.h"

#include <QFile>
#include <QUrlQuery>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers each GET with the next scripted plaintext, encrypted as the server does; remembers the
// commands it received.
class TScriptedServer : public THttpClient
{
public:
    // Scripted plaintexts, used front first, one for each Get; when none is left, Get answers "ERR
    // nothing scripted" unencrypted.
    std::deque<QByteArray> replies;
    // Each command Get decrypted, in the order received; it is recorded even when rawBody or the
    // empty-script answer is sent.
    QStringList commands;
    QByteArray rawBody; // when set, the body of every answer as it is
    // The timeout of the most recent Get, so a test can check what the core passed after reading
    // the Timeout setting.
    int lastTimeoutMs = 0;

    // Reverses the request encoding: the text after the first '?' is percent-decoded,
    // base64-decoded and AES-256-CBC decrypted with the request key and IV. The trailing padding
    // is then dropped by its own count: a last byte of 6 removes 6 bytes.
    THttpReply Get(const QString& url, int timeoutMs) override
    {
        lastTimeoutMs = timeoutMs;
        const TKeySvrSecrets s = DefaultKeySvrSecrets();
        const QByteArray query = url.section(QChar('?'), 1).toLatin1();
        QByteArray plain = Aes256CbcDecrypt(QByteArray::fromBase64(QByteArray::fromPercentEncoding(query)),
                                            s.requestKey, s.requestIV);
        plain.chop(plain.back());
        commands << QString::fromUtf8(plain);
        // A raw body skips the script and the encryption, so a test can hand the core any error
        // text as the server's answer.
        if (!rawBody.isEmpty())
            return THttpReply{200, rawBody};
        if (replies.empty())
            return THttpReply{200, "ERR nothing scripted"};
        QByteArray reply = replies.front();
        replies.pop_front();
        // Pads to a multiple of 16 with bytes equal to the pad count. "a=0000BEEF" has 10 bytes,
        // so it gets 6 bytes of value 6; a 16-byte reply gets a whole extra block of sixteen 16s.
        const int pad = 16 - reply.size() % 16;
        reply.append(pad, static_cast<char>(pad));
        return THttpReply{200, "OK " + Base64Encode(Aes256CbcEncrypt(reply, s.replyKey, s.replyIV))};
    }
    // The core is expected to use only Get in these tests; any Post raises.
    THttpReply Post(const QString&, const QByteArray&, const QString&, int, int) override
    {
        RaiseError(QStringLiteral("no SvrComm here"));
    }
};

class KeysToolCore : public ::testing::Test
{
protected:
    void SetUp() override { SetGlobalIPStop(); }

    // Each call destroys the previous core and builds a new one, so references from an earlier
    // call no longer hold. The order is client, log sink, Create, then Initialize.
    TKeysToolCore& Core()
    {
        core = std::make_unique<TKeysToolCore>();
        core->SetHttpClient(server);
        core->SetLog(log.Sink());
        core->Create();
        core->Initialize(false);
        return *core;
    }

    // Logs in with counters that leave some of everything.
    TKeysToolCore& LoggedIn()
    {
        TKeysToolCore& c = Core();
        // One reply for the login token and one for the tool info, consumed in that order by
        // CheckLogin. h=100 is what the later test sees as NorvAlowed.
        server->replies = {"a=0000BEEF", "b=5\tc=1\td=5\te=1\tf=5\tg=1\th=100\ti=3"};
        c.CheckLogin();
        EXPECT_TRUE(c.Connected());
        // Clears the login's lines and commands so each test checks only what its own calls
        // produced.
        log.Clear();
        server->commands.clear();
        return c;
    }

    TempProgram program;
    TLogLines log;
    // Shared, so the core keeps using the server given to SetHttpClient while the test still edits
    // replies and reads commands.
    std::shared_ptr<TScriptedServer> server = std::make_shared<TScriptedServer>();
    // Declared last, so the core is destroyed before the server, the log and the program it uses.
    std::unique_ptr<TKeysToolCore> core;
};

} // namespace

// A password left in the ini is moved on creation: it is read, written to the credentials file and
// deleted from the ini. The URLs are written back.
TEST_F(KeysToolCore, CreationWritesTheUrlsBackAndKeepsThePasswordOutOfTheIni)
{
    AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("Pwd"), QStringLiteral("654321"));
    TKeysToolCore& c = Core();
    EXPECT_EQ(c.Password(), QStringLiteral("654321"));
    EXPECT_FALSE(AppIni().ValueExists(QStringLiteral("KeysTool"), QStringLiteral("Pwd")));
    EXPECT_EQ(TCredentials().Read(Secrets::KeysToolPwd), QStringLiteral("654321"));
    EXPECT_EQ(AppIni().ReadString(QStringLiteral("KeysTool"), QStringLiteral("URL1"), QString()),
              c.KeyserverURL1());
    EXPECT_TRUE(AppIni().ValueExists(QStringLiteral("KeysTool"), QStringLiteral("URL2")));
    EXPECT_EQ(c.AppEUIList(), QStringList{QStringLiteral("0000000000000000")});
    EXPECT_EQ(c.Companies(), QStringList{QStringLiteral("Norv")});

    // A later password change reaches only the credentials file; the settings file is scanned raw
    // so no stored form of the value slips through.
    c.SetPassword(QStringLiteral("111222"));
    EXPECT_EQ(TCredentials().Read(Secrets::KeysToolPwd), QStringLiteral("111222"));
    QFile ini(SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("111222"));
}

// The token must be exactly eight hex digits after "a=" and must not be zero. Surrounding spaces
// are trimmed and lower case is accepted. "a=BEEF" (4 digits), "a=0000BEEFF" (9) and the key "b"
// all fail.
TEST_F(KeysToolCore, TokenRules)
{
    const struct
    {
        QByteArray reply;
        bool connected;
    } cases[] = {{"a=0000BEEF", true},  {"a=00000000", false}, {"a=BEEF", false},      {"a=0000BEEFF", false},
                 {"a=XYZ0BEEF", false}, {"b=0000BEEF", false}, {"a= 0000BEEF ", true}, {"a=ffffffff", true}};
    // A new core per case, so one case's Connected state cannot carry into the next.
    for (const auto& c : cases) {
        TKeysToolCore& k = Core();
        server->replies = {c.reply, "b=1\tc=0\td=1\te=0\tf=1\tg=0\th=1\ti=0"};
        k.CheckLogin();
        EXPECT_EQ(k.Connected(), c.connected) << c.reply.toStdString();
    }
}

// A failed UpdateToolInfo after a good login sets every counter to zero. Claims that need keys
// left become disabled, and the error body is logged as the single line.
TEST_F(KeysToolCore, FailedToolInfoZeroesTheCountersAndDisablesTheClaims)
{
    TKeysToolCore& c = LoggedIn();
    EXPECT_TRUE(c.Claims().Enabled(TClaim::Sigfox));
    server->replies.clear(); // the server answers "ERR nothing scripted"
    c.UpdateToolInfo();
    EXPECT_EQ(c.Counters().NorvAlowed, 0);
    EXPECT_FALSE(c.Claims().Enabled(TClaim::Sigfox));
    EXPECT_FALSE(c.Claims().Enabled(TClaim::LoRaOTAA));
    EXPECT_FALSE(c.Claims().Enabled(TClaim::LoRaABPPool));
    EXPECT_EQ(log.Texts(), QStringList{QStringLiteral("ERR nothing scripted")});
}

// Without the production flag set, the core refuses before anything is checked. Each bad AppEUI
// (15 or 17 characters, or a non-hex 'G') is logged and clears the flag. No request is sent and
// buf is never written.
TEST_F(KeysToolCore, GetNorvKeysChecksBeforeAsking)
{
    TKeysToolCore& c = LoggedIn();
    QByteArray buf;
    EXPECT_FALSE(c.GetNorvKeys_(QStringLiteral("HW"), buf));
    EXPECT_EQ(log.Texts(), QStringList{QStringLiteral("Production data not checked")});

    const struct
    {
        QString appEui;
        QString message;
    } cases[] = {{QStringLiteral("000000000000000"), QStringLiteral("Invalid AppEUI: wrong length")},
                 {QStringLiteral("00000000000000000"), QStringLiteral("Invalid AppEUI: wrong length")},
                 {QStringLiteral("000000000000000G"), QStringLiteral("Invalid AppEUI: not a hex number")}};
    for (const auto& k : cases) {
        log.Clear();
        c.SetProductionDataOK(true);
        c.SetAppEuiText(k.appEui);
        EXPECT_FALSE(c.GetNorvKeys_(QStringLiteral("HW"), buf));
        EXPECT_EQ(log.Texts(), QStringList{k.message});
        EXPECT_FALSE(c.ProductionDataOK());
        // The next HWID then finds the box cleared.
        log.Clear();
        EXPECT_FALSE(c.GetNorvKeys_(QStringLiteral("HW"), buf));
        EXPECT_EQ(log.Texts(), QStringList{QStringLiteral("Production data not checked")});
    }
    EXPECT_TRUE(server->commands.isEmpty());
    EXPECT_TRUE(buf.isEmpty());
}

// The expected command is tab-separated fields. c is the claim flags, d the AppEUI, and e and f
// are percent-encoded, with '.' encoded as %2E. The company appears as g inside f's encoded value,
// so it is encoded twice: "%" becomes "%25" and then "%2525".
TEST_F(KeysToolCore, GetNorvKeysSendsTheWindowsChoices)
{
    TKeysToolCore& c = LoggedIn();
    c.SetProductionDataOK(true);
    c.SetAppEuiText(QStringLiteral("70b3d57ed0000001"));
    c.Claims().Click(TClaim::LoRaOTAA, true);
    c.Claims().Click(TClaim::Sigfox, true);
    c.SetDefaults(QStringLiteral("a.b@c"), c.DefRemarks());
    c.SetSelectedCompany(QStringLiteral("KV 100%"));
    server->replies = {"a=2\tb=1\tc=2\td=4\te=0102030405060708090A0B"};
    QByteArray buf;
    ASSERT_TRUE(c.GetNorvKeys_(QStringLiteral("HW 1"), buf));
    EXPECT_EQ(buf.size(), 16);
    ASSERT_EQ(server->commands.size(), 1);
    EXPECT_EQ(server->commands[0],
              QStringLiteral("GetKeys\ta=0000BEEF\tb=HW 1\tc=10110\td=70b3d57ed0000001\te=a%2Eb@c\t"
                             "f=Nieuwe%20devices%0D%0AVoorraad%20Norv%0D%0A%09g%3DKV%2520100%2525"));
    // The logged reply hides the key data behind eight asterisks; 22 hex digits in e give 11
    // bytes, which fit one 16-byte block.
    EXPECT_EQ(log.Texts(), QStringList{QStringLiteral("a=2\tb=1\tc=2\td=4\te=********")});
    EXPECT_EQ(c.Counters().LoRaOTAAInUse, 2);
    EXPECT_EQ(c.Counters().NorvInUse, 4);
    EXPECT_EQ(c.Counters().NorvAlowed, 100); // allowed counts stay as the login read them
}

// Key data size decides the block count. With one length byte and a four-byte CRC (the layout the
// E2E test decodes), 0 bytes give 5 and 11 bytes give 16, both one block; 12 bytes give 17, so two
// blocks (32). A trailing odd digit is dropped.
TEST_F(KeysToolCore, KeyDataEdgeCases)
{
    TKeysToolCore& c = LoggedIn();
    c.SetProductionDataOK(true);
    const struct
    {
        QByteArray reply;
        qsizetype block; // -1: raises
    } cases[] = {{"a=1\tb=1\tc=1\td=1\te=", 16},
                 {"a=1\tb=1\tc=1\td=1\te=0102030405060708090A0B0", 16}, // odd last digit ignored
                 {"a=1\tb=1\tc=1\td=1\te=0102030405060708090A0B0C", 32},
                 {"a=1\tb=1\tc=1\td=1\te=01ZZ", -1},
                 {"a=x\tb=1\tc=1\td=1\te=01", -1},
                 {"b=1\tc=1\td=1\te=01", -1}};
    for (const auto& k : cases) {
        server->replies = {k.reply};
        QByteArray buf;
        // A negative block marks a malformed reply, where GetNorvKeys_ throws KvError instead of
        // returning false.
        if (k.block < 0) {
            EXPECT_THROW(c.GetNorvKeys_(QStringLiteral("HW"), buf), KvError) << k.reply.toStdString();
        } else {
            ASSERT_TRUE(c.GetNorvKeys_(QStringLiteral("HW"), buf));
            EXPECT_EQ(buf.size(), k.block) << k.reply.toStdString();
        }
    }
}

// Unlike a bad AppEUI, a failed server request leaves the production flag set; the error text
// reaches the status signal.
TEST_F(KeysToolCore, FailedKeyRequestKeepsTheProductionBox)
{
    TKeysToolCore& c = LoggedIn();
    c.SetProductionDataOK(true);
    QString status;
    QObject::connect(&c, &TKeysToolCore::statusChanged, [&](const QString& t, uint32_t) { status = t; });
    server->replies.clear();
    QByteArray buf;
    EXPECT_FALSE(c.GetNorvKeys_(QStringLiteral("HW"), buf));
    EXPECT_TRUE(c.ProductionDataOK());
    EXPECT_EQ(status, QStringLiteral("ERR nothing scripted"));
}

// Ten entries, each 16 digits after zero padding; the newest is first and the list holds at most
// ten. The creation default "0000000000000000" is pushed out by the tenth entry.
TEST_F(KeysToolCore, AppEUIHistory)
{
    TKeysToolCore& c = Core();
    for (int i = 1; i <= 10; ++i)
        c.AppEUIExit(QStringLiteral("%1").arg(i, 16, 10, QChar('0')));
    QStringList list = c.AppEUIList();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("0000000000000010"));
    EXPECT_EQ(list.last(), QStringLiteral("0000000000000001")); // the default entry went out

    // The third entry moves to the top; a new one pushes out the oldest.
    const QString third = list.at(2);
    // An existing entry moves to the top without growing the list; here it is "0000000000000008".
    c.AppEUIExit(third);
    EXPECT_EQ(c.AppEUIList().first(), third);
    EXPECT_EQ(c.AppEUIList().size(), 10);
    c.AppEUIExit(QStringLiteral("00000000000000AA"));
    EXPECT_EQ(c.AppEUIList().first(), QStringLiteral("00000000000000AA"));
    EXPECT_FALSE(c.AppEUIList().contains(QStringLiteral("0000000000000001")));

    // A new window reads the file.
    const QStringList saved = c.AppEUIList();
    // The replacement core reads the saved history, and its AppEUI text is the top entry.
    TKeysToolCore& again = Core();
    EXPECT_EQ(again.AppEUIList(), saved);
    EXPECT_EQ(again.AppEuiText(), saved.first());
}

// An empty choice is stored as an empty SelCompany; the "x" default would show if nothing had been
// written. The next core's list is only the saved company.
TEST_F(KeysToolCore, SelectedCompanyIsSaved)
{
    TKeysToolCore& c = Core();
    c.CompanyCloseUp(QString());
    EXPECT_EQ(
        AppIni().ReadString(QStringLiteral("frmKeysTool"), QStringLiteral("SelCompany"), QStringLiteral("x")),
        QString());
    c.CompanyCloseUp(QStringLiteral("KV Sensors"));
    EXPECT_EQ(Core().Companies(), QStringList{QStringLiteral("KV Sensors")});
}

TEST_F(KeysToolCore, ListenerFollowsItsSettings)
{
    // Port 0 lets the system choose, so an active listener reports a non-zero port.
    AppIni().WriteInteger(QStringLiteral("KeysTool"), QStringLiteral("ListenPort"), 0);
    TKeysToolCore& c = Core();
    EXPECT_FALSE(c.active());
    c.setActive(true);
    EXPECT_TRUE(c.active());
    EXPECT_NE(c.ListenerPort(), 0);
    c.setActive(false);
    EXPECT_FALSE(c.active());

    // An address that cannot be used is one red line, not a failure of the window.
    AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("ListenAddress"),
                         QStringLiteral("192.0.2.1"));
    // Rebuilt without an HTTP client and started with Initialize(true) on an address this host
    // does not have. The listener stays inactive, and the one log line is red.
    core = std::make_unique<TKeysToolCore>();
    core->SetLog(log.Sink());
    core->Create();
    core->Initialize(true);
    EXPECT_FALSE(core->active());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].colour, clRed);
}

// The id comes from the device's record; one with a TAB, CR, LF or other control character would
// add fields of its own to the request. It is refused with a red line, and nothing is claimed.
TEST_F(KeysToolCore, HwidWithAControlCharacterIsRefusedBeforeAnyRequest)
{
    // Each refusal logs one red line with code -1 and the id escaped by ShownText; buf stays
    // empty.
    TKeysToolCore& c = LoggedIn();
    c.SetProductionDataOK(true);
    for (const QString& hwid : {QStringLiteral("X\tc=11111"), QStringLiteral("X\rc=11111"),
                                QStringLiteral("X\nc=11111"), QStringLiteral("X\x1B[2J")}) {
        log.Clear();
        QByteArray buf;
        EXPECT_FALSE(c.GetNorvKeys_(hwid, buf));
        EXPECT_TRUE(buf.isEmpty());
        const std::vector<TLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].code, -1);
        EXPECT_EQ(lines[0].colour, clRed);
        EXPECT_EQ(lines[0].text, QStringLiteral("Invalid HWID: ") + ShownText(hwid));
    }
    EXPECT_TRUE(server->commands.isEmpty());
}

// A server's error body is outside text: its control characters are escaped and a long one is
// cut before it becomes the status and the red line.
TEST_F(KeysToolCore, ServerErrorBodyIsEscapedAndCut)
{
    // The body's first 16 characters (4 + ESC + 8 + BEL + CR + LF) are escaped. The x's fill the
    // cut up to kMaxShownMessage raw characters, and the rest is counted: 1048576 minus
    // (kMaxShownMessage - 16).
    TKeysToolCore& c = LoggedIn();
    QString status;
    QObject::connect(&c, &TKeysToolCore::statusChanged, [&](const QString& t, uint32_t) { status = t; });
    server->rawBody = "ERR \x1B]0;owned\x07\r\n" + QByteArray(1024 * 1024, 'x');
    c.UpdateToolInfo();
    const QString expected =
        QStringLiteral("ERR \\x1B]0;owned\\x07\\r\\n") + QString(kMaxShownMessage - 16, QLatin1Char('x')) +
        QStringLiteral(" ... (%1 more characters)").arg(1024 * 1024 - (kMaxShownMessage - 16));
    EXPECT_EQ(status, expected);
    EXPECT_EQ(log.Texts(), QStringList{expected});
}

// A credentials file that others can read is ignored; the Events pane says so.
TEST_F(KeysToolCore, CredentialsOpenToOthersAreNamedInTheLog)
{
    // The file also gets ReadOther, so the core does not take 654321. Its first log line is the
    // credentials notice in red.
    QFile cred(CredentialsPath());
    ASSERT_TRUE(cred.open(QIODevice::WriteOnly));
    cred.write("[KeysTool]\nPwd=654321\n");
    cred.close();
    ASSERT_TRUE(
        cred.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    TKeysToolCore& c = Core();
    EXPECT_NE(c.Password(), QStringLiteral("654321"));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front().text, TCredentials().Notice());
    EXPECT_EQ(log.Lines().front().colour, clRed);
}

// A time limit of 0 or less would remove the server's limit: it means the default.
TEST_F(KeysToolCore, TimeoutOfZeroOrLessMeansTheDefault)
{
    // 0 and -5 fall back to 30000 ms; a positive value is passed through. Each case builds a fresh
    // logged-in core, so the setting is read anew.
    const struct
    {
        const char* setting;
        int used;
    } cases[] = {{"0", 30000}, {"-5", 30000}, {"1234", 1234}};
    for (const auto& t : cases) {
        AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("Timeout"), QLatin1String(t.setting));
        LoggedIn().UpdateToolInfo();
        EXPECT_EQ(server->lastTimeoutMs, t.used) << t.setting;
    }
}
