// The keys tool window offscreen with the program's other windows, against kv2907keysrv on a free
// loopback port (and kv2907sim for the device's HWID record): login at start, counters, claim
// boxes, AppEUI checks and history, company list, GetKeys flags, the listener's lines in the
// Events pane, a slow server that must not freeze the windows.
#include "app/TerminalCore.h"
#include "app/ToolWindows.h"
#include "framework/AppIni.h"
#include "framework/Colors.h"
#include "framework/Credentials.h"
#include "framework/GetGlobalIP.h"
#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"
#include "framework/PostCall.h"
#include "framework/ProgramPath.h"
#include "framework/WaitingHttpClient.h"
#include "framework/WindowWait.h"
#include "keys/ClientKeys.h"
#include "keys/KeyGenMessageBytes.h"
#include "keys/KeysToolCore.h"
#include "support/KeySrvProcess.h"
#include "support/ShowToolWindows.h"
#include "support/SimProcess.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/ColorRef.h"
#include "widgets/MemoPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// One account; abp is "allowed in-use" of the ABP pool.
QByteArray Config(const char* abp = "2 0")
{
    return QByteArrayLiteral("[account]\ncompany = Norv\nuser = tester\npassword = 290714\n"
                             "norv = 100 3\notaa = 10 9\nsigfox = 5 1\nabp = ") +
           abp + QByteArrayLiteral("\n[companies]\nNorv\nKV Sensors\n[server]\nkeylength = 11\n");
}

QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar('\r')).split(QChar('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Pings the window thread from a thread of its own: each ping is a queued call that the window
// thread has to run before the next one goes out, about every 10 ms. pong runs on the window
// thread with every answered ping.
class TWindowWatchdog
{
public:
    explicit TWindowWatchdog(std::function<void()> pong)
        : m_state(std::make_shared<TState>()), m_context(std::make_unique<QObject>())
    {
        m_state->pong = std::move(pong);
        m_thread = std::thread(&TWindowWatchdog::Run, m_state, m_context.get());
    }
    // On the window thread: pings still queued die with their context object.
    ~TWindowWatchdog()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stop = true;
        }
        m_state->changed.notify_all();
        m_thread.join();
    }

private:
    // mutex (owned here) guards answered and stop; pong runs without it.
    struct TState
    {
        std::function<void()> pong;
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
        bool stop = false;
    };

    static void Run(std::shared_ptr<TState> state, QObject* context)
    {
        std::unique_lock lock(state->mutex);
        while (!state->stop) {
            state->answered = false;
            PostCall(context, [state] {
                state->pong();
                {
                    std::lock_guard inner(state->mutex);
                    state->answered = true;
                }
                state->changed.notify_all();
            });
            state->changed.wait(lock, [&] { return state->answered || state->stop; });
            state->changed.wait_for(lock, 10ms, [&] { return state->stop; });
        }
    }

    std::shared_ptr<TState> m_state;
    std::unique_ptr<QObject> m_context;
    std::thread m_thread;
};

// Counts the paint events of one widget while the window thread waits for a request.
class TPaintCounter : public QObject
{
public:
    int whileWaiting = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && WindowThreadBusy())
            ++whileWaiting;
        return QObject::eventFilter(watched, event);
    }
};

// A client whose n-th request (counting from 1) fails with text; the others reach the server.
TWaitingHttpClient::TFactory FailingNth(int n, const QString& text)
{
    class TFailing : public THttpClient
    {
    public:
        explicit TFailing(QString text) : m_text(std::move(text)) {}
        THttpReply Get(const QString&, int) override { RaiseError(m_text); }
        THttpReply Post(const QString&, const QByteArray&, const QString&, int, int) override
        {
            RaiseError(m_text);
        }

    private:
        QString m_text;
    };
    auto count = std::make_shared<std::atomic<int>>(0);
    return [count, n, text](const std::atomic<bool>* abandon) -> std::shared_ptr<THttpClient> {
        if (++*count == n)
            return std::make_shared<TFailing>(text);
        return TWaitingHttpClient::CurlClient(abandon);
    };
}

class KeysToolWindow : public ::testing::Test
{
protected:
    KeysToolWindow()
    {
        SetGlobalIPStop();
        TClientKeys::Instance().Forget();
        // The key-generator listener on a port of the system's choice.
        AppIni().WriteInteger(QStringLiteral("KeysTool"), QStringLiteral("ListenPort"), 0);
        SetMessageBoxHook([this](const QString&, const QString& text) { boxes.append(text); });
    }
    ~KeysToolWindow() override
    {
        Close();
        SetMessageBoxHook({});
        TClientKeys::Instance().Forget();
    }

    void StartServer(const QByteArray& config = Config(), const QStringList& extra = {})
    {
        const QString file = program.Path(QStringLiteral("keysrv.conf"));
        WriteBytes(file, config);
        server = std::make_unique<TKeySrvProcess>(
            QStringList{QStringLiteral("--config"), file, QStringLiteral("--journal"), Journal()} + extra);
        ASSERT_NE(server->Port(), 0);
        AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("URL1"), server->Url());
        AppIni().WriteString(QStringLiteral("SvrComm"), QStringLiteral("URL"), server->Address());
    }

    // What the operator entered last time: company and user in the window's settings, the
    // password in the credentials file.
    static void SaveAccount(const QString& password = QStringLiteral("290714"))
    {
        AppIni().WriteString(kSection, QStringLiteral("ED_edCompany"), QStringLiteral("Norv"));
        AppIni().WriteString(kSection, QStringLiteral("ED_edUser"), QStringLiteral("tester"));
        TCredentials().Write(Secrets::KeysToolPwd, password);
    }

    // The program's windows as main makes them; the main window's first show initialises them
    // all and logs in.
    TfrmKeysTool& Open()
    {
        tool = std::make_unique<TToolWindows>();
        ShowToolWindows(*tool);
        return tool->keysTool;
    }

    void Close()
    {
        if (!tool)
            return;
        EXPECT_TRUE(tool->form22.close());
        tool.reset();
    }

    TKeysToolCore& Core() { return tool->session.KeysTool(); }

    template <typename W>
    W* Find(const char* name)
    {
        W* w = tool->keysTool.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    uint32_t StatusColor()
    {
        return QColorToColorRef(Find<QLabel>("pnStat")->palette().color(QPalette::WindowText));
    }

    // The Events pane after a tick of the receive pump and the bus: "text|colour" per line.
    QStringList Events()
    {
        tool->form22.Timer1Timer();
        auto* pane = tool->form22.findChild<TMemoPane*>(QStringLiteral("edLog"));
        QStringList lines;
        for (int i = 0; pane && i < pane->LineCount(); ++i)
            lines.append(pane->LineText(i) + QChar('|') + QString::number(pane->LineColor(i)));
        return lines;
    }
    static QString Event(const QString& text, uint32_t colour)
    {
        return QStringLiteral("<< ") + text + QStringLiteral(" >>|") + QString::number(colour);
    }
    bool WaitForEvent(const QString& text, uint32_t colour)
    {
        return WaitUntil([&] { return Events().contains(Event(text, colour)); });
    }

    // Types text into the AppEUI box (over what it shows) and leaves it with Enter.
    void TypeAppEUI(const QString& text)
    {
        QLineEdit* edit = Find<QComboBox>("cbbAppEUI")->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QStringList AppEUIItems()
    {
        auto* box = Find<QComboBox>("cbbAppEUI");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        return items;
    }

    QString Journal() const { return program.Path(QStringLiteral("journal.txt")); }

    static inline const QString kSection = QStringLiteral("frmKeysTool");
    TempProgram program;
    std::unique_ptr<TKeySrvProcess> server;
    std::unique_ptr<TToolWindows> tool;
    QStringList boxes;
};

// The start-up login from the stored company and user and the credentials' password; the
// counters with a negative "Remaining"; the claim boxes cleared whatever was stored; the password
// kept out of the settings file; the window's frame, status bar and button.
TEST_F(KeysToolWindow, LoginAtStartShowsTheCounters)
{
    StartServer(Config("2 3")); // three ABP keys in use of two allowed
    SaveAccount();
    for (const char* box : {"CB_cbClaimSigfox", "CB_cbClaimLoRaABPAuto", "CB_cbProductiondataOK"})
        AppIni().WriteBool(kSection, QString::fromLatin1(box), true);
    AppIni().WriteBool(kSection, QStringLiteral("CB_cbClaimNorv"), false);
    TfrmKeysTool& w = Open();

    EXPECT_TRUE(Core().Connected());
    EXPECT_EQ(Text("pnStat"), QStringLiteral("OK"));
    EXPECT_EQ(StatusColor(), clGreen);
    const struct
    {
        const char *inUse, *remaining, *expectInUse, *expectRemaining;
    } counters[] = {{"pnNorvInUse", "pnNorvRemaining", "3", "97"},
                    {"pnLoRaOTAAInUse", "pnLoraOTAARemaining", "9", "1"},
                    {"pnSigfoxInUse", "pnSigfoxRemaining", "1", "4"},
                    {"pnLoRaABPInUse", "pnLoRaABPRemaining", "3", "-1"}};
    for (const auto& c : counters) {
        EXPECT_EQ(Text(c.inUse), QString::fromLatin1(c.expectInUse)) << c.inUse;
        EXPECT_EQ(Text(c.remaining), QString::fromLatin1(c.expectRemaining)) << c.remaining;
    }
    const struct
    {
        const char* name;
        bool checked, enabled;
    } claims[] = {{"cbClaimNorv", true, true},         {"cbClaimLoRaOTAA", false, true},
                  {"cbClaimSigfox", false, true},      {"cbClaimLoRaABPPool", false, false},
                  {"cbClaimLoRaABPAuto", false, true}, {"cbProductiondataOK", false, true}};
    for (const auto& c : claims) {
        EXPECT_EQ(Box(c.name)->isChecked(), c.checked) << c.name;
        EXPECT_EQ(Box(c.name)->isEnabled(), c.enabled) << c.name;
    }

    auto* password = Find<QLineEdit>("edPassword");
    EXPECT_EQ(password->text(), QStringLiteral("290714"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
              int('X'));
    // A new password, typed and left with Enter, goes to the credentials file and is used next.
    password->selectAll();
    QTest::keyClicks(password, QStringLiteral("999999"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(TCredentials().Read(Secrets::KeysToolPwd), QStringLiteral("999999"));
    Find<QPushButton>("btnUpdate")->click();
    EXPECT_FALSE(Core().Connected()); // the server knows only 290714

    EXPECT_EQ(w.windowTitle(), QStringLiteral("Norv Keyserver settings"));
    EXPECT_EQ(w.size(), QSize(343, 382));
    QStringList panels;
    for (QLabel* label : Find<QStatusBar>("StatusBar1")->findChildren<QLabel*>())
        panels.append(label->text());
    EXPECT_TRUE(panels.contains(server->Url())) << panels.join('|').toStdString();

    // The terminal window's button shows the window centred on the main window; closing the
    // window pops the button up.
    auto* button = tool->form22.findChild<QPushButton*>(QStringLiteral("btnKeysTool"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(w.isVisible());
    const QPoint offset = w.frameGeometry().center() - tool->form22.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    w.close();
    EXPECT_FALSE(button->isChecked());

    Close();
    const QByteArray ini = ReadBytes(program.Path(QStringLiteral("kv2907tool.ini")));
    EXPECT_FALSE(ini.contains("290714"));
    EXPECT_FALSE(ini.contains("999999"));
    EXPECT_TRUE(ini.contains("ED_edUser=tester"));
}

// A login whose GetToolInfo fails shows zeros and disables the boxes that need keys left.
TEST_F(KeysToolWindow, FailedToolInfoGivesZerosAndDisabledBoxes)
{
    StartServer();
    SaveAccount();
    Open();
    ASSERT_TRUE(Core().Connected());
    ASSERT_EQ(Text("pnNorvInUse"), QStringLiteral("3"));
    // The second request of the next login (its GetToolInfo) fails.
    Core().SetHttpClient(
        std::make_shared<TWaitingHttpClient>(FailingNth(2, QStringLiteral("Connection reset"))));
    Find<QPushButton>("btnUpdate")->click();

    EXPECT_TRUE(Core().Connected());
    EXPECT_EQ(Text("pnStat"), QStringLiteral("Connection reset"));
    EXPECT_EQ(StatusColor(), clRed);
    for (const char* panel : {"pnNorvInUse", "pnNorvRemaining", "pnLoRaOTAAInUse", "pnLoraOTAARemaining",
                              "pnSigfoxInUse", "pnSigfoxRemaining", "pnLoRaABPInUse", "pnLoRaABPRemaining"})
        EXPECT_EQ(Text(panel), QStringLiteral("0")) << panel;
    for (const char* box : {"cbClaimLoRaOTAA", "cbClaimSigfox", "cbClaimLoRaABPPool"})
        EXPECT_FALSE(Box(box)->isEnabled()) << box;
    EXPECT_TRUE(Box("cbClaimNorv")->isEnabled());
    EXPECT_TRUE(Box("cbClaimLoRaABPAuto")->isEnabled());
    EXPECT_TRUE(WaitForEvent(QStringLiteral("Connection reset"), clRed));
}

// Norv cannot be cleared; OTAA, ABP pool and ABP auto exclude each other; Sigfox is free.
TEST_F(KeysToolWindow, ClaimBoxRules)
{
    StartServer();
    SaveAccount();
    Open();
    ASSERT_TRUE(Core().Connected());
    const char* names[] = {"cbClaimSigfox", "cbClaimLoRaABPPool", "cbClaimLoRaOTAA", "cbClaimNorv",
                           "cbClaimLoRaABPAuto"};
    // Clicks from the state after login (only Norv ticked), then the boxes in the order above.
    const struct
    {
        std::vector<const char*> clicks;
        const char* expect;
    } rows[] = {
        {{"cbClaimNorv"}, "00010"},
        {{"cbClaimLoRaOTAA"}, "00110"},
        {{"cbClaimLoRaOTAA", "cbClaimLoRaABPPool"}, "01010"},
        {{"cbClaimLoRaABPPool", "cbClaimLoRaABPAuto"}, "00011"},
        {{"cbClaimLoRaABPAuto", "cbClaimLoRaOTAA"}, "00110"},
        {{"cbClaimLoRaOTAA", "cbClaimSigfox"}, "10110"},
        {{"cbClaimSigfox", "cbClaimLoRaABPAuto", "cbClaimSigfox"}, "00011"},
        {{"cbClaimLoRaOTAA", "cbClaimLoRaOTAA"}, "00010"},
    };
    for (const auto& row : rows) {
        for (const char* name : names)
            if (Box(name)->isChecked() && QByteArray(name) != "cbClaimNorv")
                Box(name)->click();
        for (const char* name : row.clicks)
            Box(name)->click();
        QString state;
        for (const char* name : names)
            state += Box(name)->isChecked() ? QChar('1') : QChar('0');
        EXPECT_EQ(state, QString::fromLatin1(row.expect)) << row.clicks.back();
    }
}

// GetKeys carries the ticked boxes that are enabled; a box the server has run out of no longer
// counts although it stays ticked.
TEST_F(KeysToolWindow, GetKeysClaimsTheTickedAndEnabledBoxes)
{
    StartServer(); // one OTAA key left
    SaveAccount();
    TfrmKeysTool& w = Open();
    ASSERT_TRUE(Core().Connected());
    Box("cbProductiondataOK")->click();
    Box("cbClaimSigfox")->click();
    Box("cbClaimLoRaOTAA")->click();

    QByteArray buf;
    ASSERT_TRUE(w.GetNorvKeys_(QStringLiteral("HW.0001"), buf));
    EXPECT_EQ(buf.size(), 16); // 11 bytes of key data
    EXPECT_EQ(Text("pnLoRaOTAAInUse"), QStringLiteral("10"));
    EXPECT_EQ(Text("pnLoraOTAARemaining"), QStringLiteral("0"));
    EXPECT_EQ(Text("pnSigfoxInUse"), QStringLiteral("2"));
    EXPECT_EQ(Text("pnNorvInUse"), QStringLiteral("4"));
    EXPECT_TRUE(Box("cbClaimLoRaOTAA")->isChecked());
    EXPECT_FALSE(Box("cbClaimLoRaOTAA")->isEnabled());
    ASSERT_TRUE(w.GetNorvKeys_(QStringLiteral("HW.0002"), buf));

    const QList<QMap<QString, QString>> journal = JournalLines(Journal());
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0].value(QStringLiteral("hwid")), QStringLiteral("HW.0001"));
    EXPECT_EQ(journal[0].value(QStringLiteral("flags")), QStringLiteral("10110"));
    EXPECT_EQ(journal[0].value(QStringLiteral("granted")), QStringLiteral("10110"));
    EXPECT_EQ(journal[1].value(QStringLiteral("flags")), QStringLiteral("10010"));
    EXPECT_EQ(journal[1].value(QStringLiteral("appeui")), QStringLiteral("0000000000000000"));
    // The reply is in the Events pane in green, its key data masked.
    QStringList replies;
    ASSERT_TRUE(WaitUntil([&] {
        replies = Events().filter(QStringLiteral("<< a="));
        return replies.size() == 2;
    }));
    EXPECT_TRUE(replies[0].endsWith(QStringLiteral("|") + QString::number(clGreen)));
    EXPECT_FALSE(replies[0].contains(journal[0].value(QStringLiteral("key")), Qt::CaseInsensitive));
    EXPECT_EQ(StatusColor(), clGreen);
}

// A faulty AppEUI stops the claim with its line and clears "Production data OK"; the next HWID
// then stops at the unticked box; "0000000000000000" passes.
TEST_F(KeysToolWindow, AppEUIChecks)
{
    StartServer();
    SaveAccount();
    TfrmKeysTool& w = Open();
    ASSERT_TRUE(Core().Connected());
    const struct
    {
        const char* appEui;
        const char* line;
    } rows[] = {{"123456789ABCDEF", "Invalid AppEUI: wrong length"},
                {"123456789ABCDEF01", "Invalid AppEUI: wrong length"},
                {"123456789ABCDEFG", "Invalid AppEUI: not a hex number"}};
    QByteArray buf;
    for (const auto& row : rows) {
        Box("cbProductiondataOK")->click();
        ASSERT_TRUE(Box("cbProductiondataOK")->isChecked());
        TypeAppEUI(QString::fromLatin1(row.appEui));
        EXPECT_FALSE(w.GetNorvKeys_(QStringLiteral("HW1"), buf)) << row.appEui;
        EXPECT_TRUE(WaitForEvent(QString::fromLatin1(row.line), clRed)) << row.appEui;
        EXPECT_FALSE(Box("cbProductiondataOK")->isChecked()) << row.appEui;
        EXPECT_FALSE(w.GetNorvKeys_(QStringLiteral("HW1"), buf));
        EXPECT_TRUE(WaitForEvent(QStringLiteral("Production data not checked"), clRed));
    }
    EXPECT_TRUE(JournalLines(Journal()).isEmpty());

    Box("cbProductiondataOK")->click();
    TypeAppEUI(QStringLiteral("0000000000000000"));
    EXPECT_TRUE(w.GetNorvKeys_(QStringLiteral("HW1"), buf));
    EXPECT_EQ(JournalLines(Journal()).size(), 1);
}

// Leaving the AppEUI box moves the text to the top of the history, pushes out an eleventh entry
// and writes AppEUI.txt only when its text changed.
TEST_F(KeysToolWindow, AppEUIHistory)
{
    QStringList history;
    for (int i = 1; i <= 10; ++i)
        history.append(QStringLiteral("00000000000000%1").arg(i, 2, 10, QChar('0')));
    const QString file = DataDir() + QStringLiteral("AppEUI.txt");
    QDir().mkpath(DataDir());
    WriteBytes(file, history.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    const auto makeOld = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) &&
               f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    };
    const auto isOld = [&] { return QFileInfo(file).lastModified().date().year() == 2020; };
    Open();
    EXPECT_EQ(AppEUIItems(), history);
    EXPECT_EQ(Find<QComboBox>("cbbAppEUI")->currentText(), history[0]);

    // The third entry goes to the top.
    ASSERT_TRUE(makeOld());
    TypeAppEUI(history[2]);
    QStringList expect = history;
    expect.move(2, 0);
    EXPECT_EQ(AppEUIItems(), expect);
    EXPECT_EQ(FileLines(file), expect);
    EXPECT_FALSE(isOld());

    // The same text again changes nothing: the file is not written.
    ASSERT_TRUE(makeOld());
    TypeAppEUI(history[2]);
    EXPECT_EQ(AppEUIItems(), expect);
    EXPECT_TRUE(isOld());

    // A new value pushes out the oldest and stays in the box.
    TypeAppEUI(QStringLiteral("ABCDEF0123456789"));
    expect.prepend(QStringLiteral("ABCDEF0123456789"));
    expect.removeLast();
    EXPECT_EQ(AppEUIItems(), expect);
    EXPECT_EQ(FileLines(file), expect);
    EXPECT_EQ(Find<QComboBox>("cbbAppEUI")->currentText(), QStringLiteral("ABCDEF0123456789"));
}

// Opening the company list asks SvrComm for it; the choice is kept as SelCompany and comes back
// as the one entry at the next start. An unreachable server empties the list with one line.
TEST_F(KeysToolWindow, CompanyList)
{
    StartServer();
    Open();
    auto* box = Find<QComboBox>("cbbCompany");
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->currentText(), QStringLiteral("Norv"));
    box->showPopup();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), QStringLiteral("KV Sensors"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Norv"));
    box->setCurrentIndex(1);
    box->hidePopup();
    ASSERT_TRUE(WaitUntil([&] {
        return AppIni().ReadString(kSection, QStringLiteral("SelCompany"), QString()) ==
               QStringLiteral("KV Sensors");
    }));
    EXPECT_EQ(Core().SelectedCompany(), QStringLiteral("KV Sensors"));

    Close();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
    AppIni().WriteString(QStringLiteral("SvrComm"), QStringLiteral("URL"), address);
    Open();
    box = Find<QComboBox>("cbbCompany");
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->currentText(), QStringLiteral("KV Sensors"));
    Events(); // what start-up logged
    box->showPopup();
    EXPECT_EQ(box->count(), 0);
    box->hidePopup();
    // The empty choice is stored too.
    ASSERT_TRUE(WaitUntil([&] {
        return AppIni().ReadString(kSection, QStringLiteral("SelCompany"), QStringLiteral("?")).isEmpty();
    }));
    QStringList errors;
    ASSERT_TRUE(WaitUntil([&] {
        errors = Events().filter(QStringLiteral("<< Error on \"") + address);
        return !errors.isEmpty();
    }));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("|") + QString::number(clRed)));
}

// The key generator's messages reach the Events pane: the compile date in maroon, a message too
// short for a key in red.
TEST_F(KeysToolWindow, ListenerLinesReachTheEventsPane)
{
    Open();
    ASSERT_TRUE(tool->keysTool.active());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, Core().ListenerPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(KeyGenMessageBytes(20, 0, '\x5A'));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    EXPECT_TRUE(WaitForEvent(QStringLiteral("New firmware compile: Date= 2000-01-01 00:00:00"), clMaroon));
    socket.write(KeyGenMessageBytes(19, 0, '\x5A').left(kKeyGenHeaderSize));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    EXPECT_TRUE(WaitForEvent(QStringLiteral("Fout in DeviceKeyGen message"), clRed));
    EXPECT_EQ(Core().KeysAES(), QByteArray(16, '\x5A'));
}

// A server that answers three seconds late while the device's HWID record is being served from
// the receive pump: the window thread goes on painting and answering queued calls, takes no
// input, and runs none of the program's timer handlers (so the pump cannot run inside itself).
TEST_F(KeysToolWindow, SlowServerKeepsTheWindowsAlive)
{
    StartServer(Config(), {QStringLiteral("--delay-ms"), QStringLiteral("3000")});
    SaveAccount();
    TSimProcess sim;
    // The device keeps writing records while the window thread waits.
    ASSERT_TRUE(sim.Start({"--rate", "50", "--baud", "115200", "--hwid", "2907A1B2C3D4E5F6"}));
    const QString ports = program.Path(QStringLiteral("ports"));
    QDir().mkpath(ports);
    ASSERT_TRUE(QFile::link(sim.DevicePath(), ports + QStringLiteral("/com1")));
    AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), ports);
    AppIni().WriteString(QStringLiteral("ComportA"), QStringLiteral("Port"), QStringLiteral("Com1"));
    AppIni().WriteString(QStringLiteral("ComportA"), QStringLiteral("Baud"), QStringLiteral("115200"));
    AppIni().WriteBool(QStringLiteral("ComportA"), QStringLiteral("Open"), true);
    TfrmKeysTool& w = Open(); // logs in (late) at start
    ASSERT_TRUE(Core().Connected());
    Box("cbProductiondataOK")->click();
    tool->form22.findChild<QPushButton*>(QStringLiteral("btnKeysTool"))->click();
    ASSERT_TRUE(w.isVisible());

    // The program's timer handlers: any run while the window thread waits is counted.
    int timerRunsWhileWaiting = 0;
    int pumpRuns = 0;
    const auto countTimer = [&] { timerRunsWhileWaiting += WindowThreadBusy() ? 1 : 0; };
    auto* timer1 = tool->form22.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer1, nullptr);
    QObject::connect(timer1, &QTimer::timeout, &w, [&] {
        countTimer();
        ++pumpRuns;
    });
    for (QTimer* timer : tool->downloader.findChildren<QTimer*>())
        QObject::connect(timer, &QTimer::timeout, &w, countTimer);
    tool->form22.SetOnMaint50(countTimer);
    tool->form22.SetOnMaint1000(countTimer);

    auto* user = Find<QLineEdit>("edUser");
    QCheckBox* sigfox = Box("cbClaimSigfox");
    ASSERT_TRUE(sigfox->isEnabled());
    const auto postInput = [&] {
        QCoreApplication::postEvent(
            user, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
        QCoreApplication::postEvent(
            user, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
        const QPointF at = QRectF(sigfox->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                sigfox, new QMouseEvent(type, at, sigfox->mapToGlobal(at), Qt::LeftButton,
                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                        Qt::NoModifier));
    };

    TPaintCounter paints;
    Find<QLabel>("pnStat")->installEventFilter(&paints);
    int pongsWhileWaiting = 0;
    bool inputPosted = false;
    bool inputDeliveredWhileWaiting = false;
    using TClock = std::chrono::steady_clock;
    TClock::time_point lastPong{};
    TClock::duration longestGap{};
    {
        TWindowWatchdog watchdog([&] {
            const TClock::time_point now = TClock::now();
            if (!WindowThreadBusy()) {
                lastPong = now;
                return;
            }
            ++pongsWhileWaiting;
            if (lastPong != TClock::time_point{})
                longestGap = std::max(longestGap, now - lastPong);
            lastPong = now;
            Find<QLabel>("pnStat")->update();
            if (!inputPosted) {
                inputPosted = true;
                postInput();
                // Posted after the input, so it runs once the input has been delivered.
                QMetaObject::invokeMethod(
                    &w, [&] { inputDeliveredWhileWaiting = WindowThreadBusy(); }, Qt::QueuedConnection);
            }
        });
        // The HWID record the device sent at power-up (when the port opened) waits in the line;
        // the pump's first tick reads it and claims the keys from the server.
        ASSERT_TRUE(WaitUntil([&] { return sim.HasNotice(QStringLiteral("KEYBLOCK")); }, 30000));
    }
    EXPECT_FALSE(sim.Notices().filter(QStringLiteral("KEYBLOCK ok")).isEmpty())
        << sim.Notices().join('|').toStdString();
    EXPECT_EQ(JournalLines(Journal()).size(), 1);
    // Nothing of the line was lost meanwhile: the device could write everything, no record failed
    // its checksum.
    EXPECT_EQ(tool->session.Terminal().Values().IndexOf(QStringLiteral("CSErr")), -1);
    EXPECT_GE(tool->session.Terminal().Values().IndexOf(QStringLiteral("T")), 0);
    EXPECT_TRUE(sim.Stats().contains(QStringLiteral(" dropped=0 "))) << sim.Notices().join('|').toStdString();

    const auto gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count();
    RecordProperty("pongs_while_waiting", pongsWhileWaiting);
    RecordProperty("longest_gap_ms", static_cast<int>(gapMs));
    std::printf("window thread during a 3 s request: %d answered pings, longest gap %lld ms\n",
                pongsWhileWaiting, static_cast<long long>(gapMs));
    EXPECT_GE(pongsWhileWaiting, 5);
    EXPECT_GE(paints.whileWaiting, 1);
    EXPECT_EQ(timerRunsWhileWaiting, 0);
    EXPECT_GT(pumpRuns, 0);
    EXPECT_TRUE(inputPosted);
    EXPECT_TRUE(inputDeliveredWhileWaiting);
    EXPECT_EQ(user->text(), QStringLiteral("tester"));
    EXPECT_FALSE(sigfox->isChecked());

    // The same input outside a request is taken.
    bool delivered = false;
    postInput();
    QMetaObject::invokeMethod(
        &w, [&] { delivered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitUntil([&] { return delivered; }));
    EXPECT_EQ(user->text(), QStringLiteral("testerz"));
    EXPECT_TRUE(sigfox->isChecked());
}

} // namespace
