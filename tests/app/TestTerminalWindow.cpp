// The terminal window driven offscreen against kv2907sim and a pseudo-terminal: panes, values,
// plots, sending, logs, the port's state, the key block, settings across a restart.
#include "app/DeviceSession.h"
#include "app/PlotGeometry.h"
#include "app/PlotImage.h"
#include "app/TerminalCore.h"
#include "app/ToolWindows.h"
#include "bus/uKVMessages.h"
#include "firmware/fDownloader.h"
#include "firmware/fFlashDownloader.h"
#include "framework/AppIni.h"
#include "framework/Clock.h"
#include "framework/Colors.h"
#include "framework/Credentials.h"
#include "framework/GetGlobalIP.h"
#include "framework/MessageBoxHook.h"
#include "keys/ClientKeys.h"
#include "keys/KeysToolCore.h"
#include "keys/fKeysTool.h"
#include "link/LinkCodes.h"
#include "link/T2907V4monitor.h"
#include "serial/FaultyPort.h"
#include "support/KeySrvProcess.h"
#include "support/MockClock.h"
#include "support/Pty.h"
#include "support/ShowToolWindows.h"
#include "support/SimProcess.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/ColorRef.h"
#include "widgets/MemoPane.h"
#include "widgets/uFileCombobox1.h"
#include "widgets/uGradientPanel.h"
#include "widgets/uKVListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kCom = QStringLiteral("ComportA");

class TerminalWindow : public ::testing::Test
{
protected:
    TerminalWindow()
    {
        SetGlobalIPStop();
        TClientKeys::Instance().Forget();
        QDir().mkpath(PortDir());
        AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), PortDir());
        // The key-generator listener of the keys tool on a port of the system's choice.
        AppIni().WriteInteger(QStringLiteral("KeysTool"), QStringLiteral("ListenPort"), 0);
        SetMessageBoxHook([this](const QString&, const QString& text) { boxes.append(text); });
    }
    ~TerminalWindow() override
    {
        Close();
        SetMessageBoxHook({});
        TClientKeys::Instance().Forget();
    }

    QString PortDir() const { return program.Path(QStringLiteral("ports")); }

    // Com1 of the port folder leads to path, opened at start at 115200 baud.
    void StorePort(const QString& path)
    {
        QFile::remove(PortDir() + QStringLiteral("/com1"));
        ASSERT_TRUE(QFile::link(path, PortDir() + QStringLiteral("/com1")));
        AppIni().WriteString(kCom, QStringLiteral("Port"), QStringLiteral("Com1"));
        AppIni().WriteString(kCom, QStringLiteral("Baud"), QStringLiteral("115200"));
        AppIni().WriteBool(kCom, QStringLiteral("Open"), true);
    }

    TForm22& Open(TDeviceSession::TOptions options = {})
    {
        tool = std::make_unique<TToolWindows>(std::move(options));
        ShowToolWindows(*tool);
        return tool->form22;
    }

    // The window's close box, then the windows destroyed as main destroys them.
    void Close()
    {
        if (!tool)
            return;
        EXPECT_TRUE(tool->form22.close()); // closing is never refused
        tool.reset();
    }

    template <typename W>
    W* Find(const char* name)
    {
        W* w = tool->form22.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TMemoPane* Pane(const char* name) { return Find<TMemoPane>(name); }

    static QStringList Lines(TMemoPane* pane)
    {
        QStringList lines;
        for (int i = 0; i < pane->LineCount(); ++i)
            lines.append(pane->LineText(i));
        return lines;
    }

    // One tick of the receive pump and the bus, as Timer1 runs it.
    void Tick() { tool->form22.Timer1Timer(); }

    // Runs Timer1 until condition holds (bounded).
    bool TickUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return WaitUntil(
            [&] {
                Tick();
                return condition();
            },
            timeoutMs);
    }

    QStringList Column(int column)
    {
        QStringList texts;
        Find<TKVListBox>("KVListBox1")->GetColumnText(column, texts);
        return texts;
    }

    QString StatusText() { return Find<QLabel>("pnStatA")->text(); }
    uint32_t StatusColor()
    {
        return QColorToColorRef(Find<QLabel>("pnStatA")->palette().color(QPalette::WindowText));
    }

    void Type(QLineEdit* edit, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    }

    TempProgram program;
    QStringList boxes;
    std::unique_ptr<TToolWindows> tool;
};

} // namespace

// The window as laid out: its font, the panes' monospace font and data colour, the caption bars,
// the value list's columns and rows, and the three plot panels at their design height.
TEST_F(TerminalWindow, Layout)
{
    TForm22& form = Open();
    EXPECT_TRUE(form.font().bold());
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(QColorToColorRef(form.palette().color(QPalette::WindowText)), 0x800000u); // navy
    for (const char* name : {"MemoMon", "MemoTerm", "edLog"}) {
        SCOPED_TRACE(name);
        TMemoPane* pane = Pane(name);
        EXPECT_EQ(pane->font().pixelSize(), 11);
        EXPECT_TRUE(QFontInfo(pane->font()).fixedPitch());
        EXPECT_EQ(QColorToColorRef(pane->palette().color(QPalette::Base)), clDataBackground);
    }
    const std::pair<const char*, const char*> captions[] = {
        {"GradientPanel1", "Monitor"}, {"GradientPanel2", "Terminal Rx"}, {"GradientPanel3", "Events"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(Find<TGradientPanel>(name)->Caption(), QString::fromLatin1(caption));
    auto* list = Find<TKVListBox>("KVListBox1");
    EXPECT_EQ(list->ItemHeight(), 13);
    ASSERT_EQ(list->SectionCount(), 3);
    const std::pair<const char*, int> columns[] = {{"Name", 100}, {"Value", 100}, {"Age", 41}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->SectionCaption(i), QString::fromLatin1(columns[i].first));
        // The last column takes what is left of the list's width.
        if (i < 2)
            EXPECT_EQ(list->SectionWidth(i), columns[i].second);
        else
            EXPECT_GE(list->SectionWidth(i), columns[i].second);
    }
    for (const char* name : {"Panel3", "Panel19", "Panel18"})
        EXPECT_EQ(Find<QWidget>(name)->height(), 119) << name;

    // Timer1 runs on its own: a bus record reaches the Events pane without a tick by hand.
    PostMsg('B', 0, QStringLiteral("by the timer"), clBlue);
    EXPECT_TRUE(
        WaitUntil([&] { return Lines(Pane("edLog")).contains(QStringLiteral("<< by the timer >>")); }));
}

// The simulated device fills both panes (with and then without time stamps), the value list and
// the three plots; the status panel shows the connection and Reboot reaches the device.
TEST_F(TerminalWindow, LiveDeviceFillsPanesValuesAndPlots)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--rate", "40", "--baud", "115200"}));
    StorePort(sim.DevicePath());
    TForm22& form = Open();
    EXPECT_EQ(StatusText(), QStringLiteral("  Connected to Com1 at 115200 bd"));
    EXPECT_EQ(StatusColor(), clGreen);
    EXPECT_TRUE(Find<QPushButton>("btnComConnectA")->isChecked());

    const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\| +\\d+ \\| "));
    ASSERT_TRUE(TickUntil([&] {
        return Lines(Pane("MemoMon")).filter(QStringLiteral("sensors ok")).size() >= 2 &&
               !Lines(Pane("MemoTerm")).filter(QStringLiteral("radio")).isEmpty() &&
               Find<TKVListBox>("KVListBox1")->Count() >= 5 && Find<TPlotImage>("imgFFT")->Redraws() > 0 &&
               Find<TPlotImage>("imgScp")->Redraws() > 0 && Find<TPlotImage>("ImgGPS")->Redraws() > 0;
    }));
    EXPECT_FALSE(Lines(Pane("MemoMon")).filter(stamped).filter(QStringLiteral("sensors ok")).isEmpty());
    EXPECT_FALSE(Lines(Pane("MemoTerm")).filter(stamped).filter(QStringLiteral("radio")).isEmpty());
    const QStringList names = Column(0);
    for (const char* name : {"HWID_", "T", "Vbat", "RSSI", "Cnt"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    for (const QString& age : Column(2))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(age).hasMatch()) << age.toStdString();

    // Without "Time" a line starts with the device's text.
    Find<QCheckBox>("cbTime")->setChecked(false);
    const int before = Lines(Pane("MemoMon")).size();
    ASSERT_TRUE(TickUntil([&] {
        const QStringList lines = Lines(Pane("MemoMon"));
        return lines.size() > before + 1 &&
               !lines.filter(QRegularExpression(QStringLiteral("^step \\d+ sensors ok$"))).isEmpty();
    }));

    Find<QPushButton>("BitBtn1")->click();
    EXPECT_TRUE(WaitUntil([&] { return sim.HasNotice("BOOT banner"); }));

    // Released: closed, in red.
    Find<QPushButton>("btnComConnectA")->click();
    EXPECT_EQ(StatusText(), QStringLiteral("  Not connected"));
    EXPECT_EQ(StatusColor(), clRed);
    EXPECT_FALSE(AppIni().ReadBool(kCom, QStringLiteral("Open"), true));
    (void)form;
}

// Records, blobs and bus records written by a test on the line: the list with ages under a test
// clock, CSErr, the FFT plot painted where its geometry says, the Events pane at the next tick.
TEST_F(TerminalWindow, RecordsReachListPlotsAndEvents)
{
    MockClock clock;
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    StorePort(pty.Path());
    Open();

    ASSERT_TRUE(pty.Send(QByteArrayLiteral("~|T=21|15|~|Vbat=3.61|B3|")));
    ASSERT_TRUE(TickUntil([&] { return Find<TKVListBox>("KVListBox1")->Count() == 2; }));
    EXPECT_EQ(Column(0), QStringList({"T", "Vbat"}));
    EXPECT_EQ(Column(1), QStringList({"21", "3.61"}));
    EXPECT_EQ(Column(2), QStringList({"0", "0"}));
    clock.Advance(3000);
    tool->form22.Timer2Timer();
    EXPECT_EQ(Column(2), QStringList({"3", "3"}));

    // The list's own sort and filter work on the values, also for entries that arrive later.
    auto* list = Find<TKVListBox>("KVListBox1");
    list->Sort(1, TSortDir::sdDown);
    list->SetFilterString(0, QStringLiteral("|-T|"));
    EXPECT_EQ(Column(0), QStringList({"Vbat"}));
    ASSERT_TRUE(pty.Send(QByteArrayLiteral("~|Cnt=5|B8|")));
    ASSERT_TRUE(TickUntil([&] { return list->Count() == 3; }));
    EXPECT_EQ(Column(0), QStringList({"Cnt", "Vbat"}));
    list->SetFilterString(0, QString());
    list->Sort(0, TSortDir::sdUp);
    EXPECT_EQ(Column(0), QStringList({"Cnt", "T", "Vbat"}));

    ASSERT_TRUE(pty.Send(QByteArrayLiteral("~|T=21|16|")));
    ASSERT_TRUE(TickUntil([&] { return Column(0).contains(QStringLiteral("CSErr")); }));
    EXPECT_EQ(Column(1).at(Column(0).indexOf(QStringLiteral("CSErr"))), QStringLiteral("1"));
    Find<QPushButton>("btnDbgClrA")->click();
    EXPECT_EQ(Find<TKVListBox>("KVListBox1")->Count(), 0);

    // An FFT blob of two values 500 and 500: the bars are where DrawFFT puts them at the
    // image's size.
    TPlotImage* fft = Find<TPlotImage>("imgFFT");
    const int drawn = fft->Redraws();
    QByteArray blob = QByteArrayLiteral("~&\x01\x00\x04\xF4\x01\xF4\x01");
    uint8_t cs = 0xA5;
    for (int i = 2; i < blob.size(); ++i)
        cs = uint8_t(cs + uint8_t(blob[i]));
    blob.append(char(cs)).append('|');
    ASSERT_TRUE(pty.Send(blob));
    ASSERT_TRUE(TickUntil([&] { return fft->Redraws() > drawn; }));
    const QImage image = fft->Bitmap();
    const TPlotDrawing geometry = DrawFFT(image.width(), image.height(), {500, 500}, {}, 1000, 0);
    const TPlotShape bar = geometry.shapes.first();
    ASSERT_EQ(bar.kind, TPlotShape::Kind::Rect);
    EXPECT_EQ(QColorToColorRef(image.pixelColor((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2)),
              clGreen);
    EXPECT_EQ(QColorToColorRef(image.pixelColor((bar.left + bar.right) / 2, bar.top - 1)), clDataBackground);

    // A record of any module is in the Events pane after the next tick, in its colour.
    PostMsg('B', 0, QStringLiteral("hello from the link"), clMaroon);
    Tick();
    TMemoPane* events = Pane("edLog");
    ASSERT_GT(events->LineCount(), 0);
    EXPECT_EQ(events->LineText(events->LineCount() - 1), QStringLiteral("<< hello from the link >>"));
    EXPECT_EQ(events->LineColor(events->LineCount() - 1), clMaroon);

    // The Events pane keeps the lines that fit its height, at 14 pixels a line.
    for (int i = 0; i < 60; ++i)
        PostMsg('A', 0, QStringLiteral("line %1").arg(i), clGreen);
    Tick();
    const int fit = std::max(events->viewport()->height(), 26) / 14 - 1;
    ASSERT_GT(fit, 0);
    EXPECT_EQ(events->LineCount(), fit);
    EXPECT_EQ(events->LineText(fit - 1), QStringLiteral("<< line 59 >>"));
}

// Text of both channels with the time prefix under a test clock, the Send and Direct bytes,
// Reboot with the port open and closed.
TEST_F(TerminalWindow, PanesSendDirectAndReboot)
{
    MockClock clock;
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    StorePort(pty.Path());
    Open();
    Tick();

    clock.Advance(2500);
    ASSERT_TRUE(pty.Send(QByteArrayLiteral("\rAB\t\r\xC1\xC2\x8D")));
    ASSERT_TRUE(TickUntil([&] { return Lines(Pane("MemoTerm")).size() >= 2; }));
    const QString t = Clock::currentDateTime().toString(QStringLiteral("hh:mm:ss"));
    EXPECT_EQ(Lines(Pane("MemoMon")).mid(Lines(Pane("MemoMon")).size() - 2),
              QStringList({t + QStringLiteral(" |  2500 | AB."), t + QStringLiteral(" |     0 | ")}));
    EXPECT_EQ(Lines(Pane("MemoTerm")).last(), t + QStringLiteral(" |  2500 | "));
    EXPECT_EQ(Lines(Pane("MemoTerm")).at(Lines(Pane("MemoTerm")).size() - 2).right(2), QStringLiteral("AB"));

    Find<QCheckBox>("cbTime")->setChecked(false);
    ASSERT_TRUE(pty.Send(QByteArrayLiteral("\rxy")));
    ASSERT_TRUE(TickUntil([&] { return Lines(Pane("MemoMon")).last() == QStringLiteral("xy"); }));

    // Send: the monitor channel as typed plus CR LF, the field emptied; the terminal channel
    // with bit 7 set, the field kept.
    Find<QLineEdit>("edMonTx")->setText(QStringLiteral("ab"));
    Find<QPushButton>("btnMonSend")->click();
    EXPECT_EQ(pty.Receive(4), QByteArrayLiteral("ab\r\n"));
    EXPECT_TRUE(Find<QLineEdit>("edMonTx")->text().isEmpty());
    Find<QLineEdit>("edTermTx")->setText(QStringLiteral("ab"));
    Find<QPushButton>("btnTermSend")->click();
    EXPECT_EQ(pty.Receive(4), QByteArrayLiteral("\xE1\xE2\x8D\x8A"));
    EXPECT_EQ(Find<QLineEdit>("edTermTx")->text(), QStringLiteral("ab"));

    // Direct: "Send" is off, each key goes out at once.
    Find<QPushButton>("btnTermDirect")->click();
    EXPECT_FALSE(Find<QPushButton>("btnTermSend")->isEnabled());
    Type(Find<QLineEdit>("edTermTx"), Qt::Key_X, QStringLiteral("x"));
    Type(Find<QLineEdit>("edTermTx"), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(pty.Receive(2), QByteArrayLiteral("\xF8\x8D"));
    Find<QPushButton>("btnMonDirect")->click();
    Type(Find<QLineEdit>("edMonTx"), Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(pty.Receive(1), QByteArrayLiteral("\x08"));
    Find<QPushButton>("btnMonDirect")->click();
    EXPECT_TRUE(Find<QPushButton>("btnMonSend")->isEnabled());
    Type(Find<QLineEdit>("edMonTx"), Qt::Key_Y, QStringLiteral("y"));
    EXPECT_TRUE(pty.Receive(1, 200).isEmpty());

    // "Clear" of the first row empties the field and the pane.
    Find<QPushButton>("btnClearMonTx")->click();
    EXPECT_EQ(Pane("MemoMon")->LineCount(), 0);

    Find<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(pty.Receive(5), QByteArrayLiteral("|Res|"));
    Find<QPushButton>("btnComConnectA")->click(); // closed
    Find<QPushButton>("BitBtn1")->click();
    EXPECT_TRUE(pty.Receive(1, 200).isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

// "Log On" with its picker: the enabling rules, the start and stop markers, the lines between,
// and "Error in log" when the file vanished while logging.
TEST_F(TerminalWindow, PaneLogFiles)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    StorePort(pty.Path());
    Open();
    const QString log = program.Path(QStringLiteral("mon.txt"));
    auto* picker = Find<TFileCombobox1>("fcbMonLogfileName");
    auto* logOn = Find<QPushButton>("btnMonLogfileOn");

    picker->SetNewFilename(program.Path(QStringLiteral("missing.txt")));
    EXPECT_FALSE(logOn->isEnabled());
    ASSERT_TRUE(WriteBytes(log, QByteArray()));
    picker->SetNewFilename(log);
    EXPECT_TRUE(logOn->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("btnMonLogfileClear")->isEnabled());

    logOn->click();
    EXPECT_FALSE(picker->isEnabled());
    ASSERT_TRUE(pty.Send(QByteArrayLiteral("hello\r")));
    ASSERT_TRUE(TickUntil([&] { return ReadText(log).contains(QStringLiteral("| hello")); }));
    logOn->click();
    EXPECT_TRUE(picker->isEnabled());
    QStringList lines = ReadText(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("-    0.0 | ------- Terminal log started -------")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" | hello")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" | ------- Terminal log stopped -------")));

    // The file vanishes while logging: every line gives "Error in log", logging stays on, the
    // file is not made again, and switching off writes no stop marker.
    logOn->click();
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(pty.Send(QByteArrayLiteral("again\rand again\r")));
    TMemoPane* events = Pane("edLog");
    ASSERT_TRUE(TickUntil([&] { return Lines(events).count(QStringLiteral("Error in log")) == 2; }));
    EXPECT_EQ(events->LineColor(int(Lines(events).indexOf(QStringLiteral("Error in log")))), clRed);
    EXPECT_TRUE(logOn->isChecked());
    logOn->click();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(Lines(events).count(QStringLiteral("Error in log")), 2);
}

// An error raised by what a click starts (a log file that cannot be cleared, a settings file that
// cannot be written) is shown in a box with its text; the window goes on.
TEST_F(TerminalWindow, ErrorsOfAClickShowABox)
{
    TDeviceSession::TOptions options;
    options.LogOpener = [](const QString& name, QIODevice::OpenMode mode) -> std::unique_ptr<QIODevice> {
        if (mode & QIODevice::Truncate)
            return nullptr; // the file cannot be cleared
        auto file = std::make_unique<QFile>(name);
        return file->open(mode) ? std::move(file) : nullptr;
    };
    Open(std::move(options));
    const QString log = program.Path(QStringLiteral("mon.txt"));
    ASSERT_TRUE(WriteBytes(log, QByteArrayLiteral("kept\r\n")));
    Find<TFileCombobox1>("fcbMonLogfileName")->SetNewFilename(log);
    Find<QPushButton>("btnMonLogfileClear")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(log)) << boxes[0].toStdString();
    EXPECT_EQ(ReadText(log), QStringLiteral("kept\r\n"));

    // The settings file is now a folder: the auto-scale button cannot store its scale.
    const QString ini = AppIni().FileName();
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkdir(ini));
    Find<QAbstractButton>("BitBtn2")->click();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Cannot "))) << boxes[1].toStdString();
    PostMsg('A', 0, QStringLiteral("still here"), clGreen);
    Tick();
    EXPECT_TRUE(Lines(Pane("edLog")).contains(QStringLiteral("<< still here >>")));
    tool.reset(); // the window's own settings cannot be saved either
    ASSERT_TRUE(QDir().rmdir(ini));
}

// What the window keeps across a restart: geometry, check box, toggle buttons, and "Log On",
// which Initialize applies again so the log's first new line is the start marker.
TEST_F(TerminalWindow, SettingsWrittenAtCloseAndRestored)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    StorePort(pty.Path());
    const QString log = program.Path(QStringLiteral("term.txt"));
    ASSERT_TRUE(WriteBytes(log, QByteArray()));

    TForm22& first = Open();
    const QRect placed(30, 40, 700, 500);
    first.setGeometry(placed);
    const QRect frame = first.geometry();
    Find<QCheckBox>("cbTime")->setChecked(false);
    Find<TFileCombobox1>("fcbTermLogFileName")->SetNewFilename(log);
    Find<QPushButton>("btnTermLogfileOn")->click();
    Find<QPushButton>("btnTermDirect")->click();
    Close();
    EXPECT_EQ(AppIni().ReadInteger(QStringLiteral("Form22"), QStringLiteral("FormWidth"), 0), frame.width());
    EXPECT_FALSE(AppIni().ReadBool(QStringLiteral("Form22"), QStringLiteral("CB_cbTime"), true));
    EXPECT_TRUE(AppIni().ReadBool(QStringLiteral("Form22"), QStringLiteral("SB_btnTermLogfileOn"), false));
    EXPECT_TRUE(AppIni().ReadBool(kCom, QStringLiteral("Open"), false)); // still open at close

    ASSERT_TRUE(WriteBytes(log, QByteArray())); // the next start's lines only
    Open();
    EXPECT_EQ(tool->form22.geometry(), frame);
    EXPECT_FALSE(Find<QCheckBox>("cbTime")->isChecked());
    EXPECT_TRUE(Find<QPushButton>("btnTermLogfileOn")->isChecked());
    EXPECT_TRUE(Find<QPushButton>("btnTermDirect")->isChecked());
    EXPECT_FALSE(Find<QPushButton>("btnTermSend")->isEnabled());
    EXPECT_EQ(StatusText(), QStringLiteral("  Connected to Com1 at 115200 bd"));
    const QStringList lines = ReadText(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("| ------- Terminal log started -------")));
}

// The scales of section "dbg": 0 read as 1; the auto-scale buttons write their new values.
TEST_F(TerminalWindow, PlotScalesAndAutoScaleButtons)
{
    AppIni().WriteInteger(QStringLiteral("dbg"), QStringLiteral("blobFFTscale"), 0);
    Open();
    EXPECT_EQ(tool->session.Terminal().Plots().blobFFTscale, 1);
    EXPECT_EQ(tool->session.Terminal().Plots().blobSCPscale, 1000);
    tool->session.Terminal().HandleBlob(1, 4, QByteArrayLiteral("\xE8\x03\x10\x00")); // 1000, 16
    tool->session.Terminal().HandleBlob(3, 4, QByteArrayLiteral("\x44\xFD\xF4\x01")); // -700, 500
    Find<QAbstractButton>("BitBtn2")->click();
    Find<QAbstractButton>("BitBtn3")->click();
    EXPECT_EQ(AppIni().ReadInteger(QStringLiteral("dbg"), QStringLiteral("blobFFTscale"), 0), 1200);
    EXPECT_EQ(AppIni().ReadInteger(QStringLiteral("dbg"), QStringLiteral("blobSCPscale"), 0), 1680);
    EXPECT_EQ(StatusText(), QStringLiteral("  Not connected"));
}

// A plot panel that changes size (its splitters moved) draws its plot again at the new size,
// from the data it keeps.
TEST_F(TerminalWindow, PlotsRedrawnAtTheirPanelsNewSize)
{
    Open();
    tool->session.Terminal().HandleBlob(5, 3, QByteArrayLiteral("\x32\x50\x64")); // GPS 50, 80, 100
    const QList<TPlotImage*> images = {Find<TPlotImage>("imgFFT"), Find<TPlotImage>("imgScp"),
                                       Find<TPlotImage>("ImgGPS")};
    const auto atPanelSize = [&] {
        for (TPlotImage* image : images)
            if (image->Bitmap().size() != image->parentWidget()->contentsRect().size())
                return false;
        return true;
    };
    ASSERT_TRUE(WaitUntil(atPanelSize));
    QList<QSize> before;
    QList<int> drawn;
    for (TPlotImage* image : images) {
        before.append(image->Bitmap().size());
        drawn.append(image->Redraws());
    }
    auto* columns = Find<QSplitter>("Splitter1");
    QList<int> widths = columns->sizes();
    columns->setSizes({widths[0] - 40, widths[1] + 40});
    auto* plots = Find<QSplitter>("Splitter3");
    QList<int> heights = plots->sizes();
    plots->setSizes({heights[0] - 60, heights[1] + 20, heights[2] + 20, heights[3] + 20});
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; i < images.size(); ++i)
            if (images[i]->Bitmap().size() == before[i])
                return false;
        return atPanelSize();
    }));
    for (int i = 0; i < images.size(); ++i)
        EXPECT_GT(images[i]->Redraws(), drawn[i]) << i;

    // The GNSS bars are where their geometry puts them at the new size.
    const QImage gnss = images[2]->Bitmap();
    const TPlotDrawing geometry =
        DrawGNSS(gnss.width(), gnss.height(), QByteArrayLiteral("\x32\x50\x64"), {}, 0);
    const TPlotShape bar = geometry.shapes.first();
    ASSERT_EQ(bar.kind, TPlotShape::Kind::Rect);
    EXPECT_EQ(QColorToColorRef(gnss.pixelColor((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2)),
              clGreen);
}

// "Downloader" and "Flash Tool" stay hidden unless the setting or the command line asks for the
// downloader; the keys tool follows its button.
TEST_F(TerminalWindow, ToolButtons)
{
    Open();
    EXPECT_FALSE(Find<QPushButton>("btnDownloader")->isVisibleTo(&tool->form22));
    EXPECT_FALSE(Find<QPushButton>("btnFlashDownloader")->isVisibleTo(&tool->form22));
    Find<QPushButton>("btnKeysTool")->click();
    EXPECT_TRUE(tool->keysTool.isVisible());
    Find<QPushButton>("btnKeysTool")->click();
    EXPECT_FALSE(tool->keysTool.isVisible());
    tool->form22.ReceiveArguments({QStringLiteral("--downloader")});
    EXPECT_TRUE(Find<QPushButton>("btnDownloader")->isVisibleTo(&tool->form22));
    Close();

    // The program's own command line reaches the window at its first show.
    TKVForm::SetStartupArguments({QStringLiteral("--downloader")});
    Open();
    TKVForm::SetStartupArguments({});
    EXPECT_TRUE(Find<QPushButton>("btnDownloader")->isVisibleTo(&tool->form22));
    Close();

    AppIni().WriteBool(QStringLiteral("Form22"), QStringLiteral("ShowDownloader"), true);
    Open();
    EXPECT_TRUE(Find<QPushButton>("btnDownloader")->isVisibleTo(&tool->form22));
    EXPECT_FALSE(Find<QPushButton>("btnFlashDownloader")->isVisibleTo(&tool->form22));
    Find<QPushButton>("btnDownloader")->click();
    EXPECT_TRUE(tool->downloader.isVisible());
}

// Closing the main window ends the program's message loop, also while the other windows are
// shown.
TEST_F(TerminalWindow, ClosingTheMainWindowEndsTheProgram)
{
    AppIni().WriteBool(QStringLiteral("Form22"), QStringLiteral("ShowDownloader"), true);
    Open();
    Find<QPushButton>("btnKeysTool")->click();
    Find<QPushButton>("btnDownloader")->click();
    tool->flashTool.show();
    ASSERT_TRUE(tool->keysTool.isVisible() && tool->downloader.isVisible());
    bool timedOut = false;
    QTimer::singleShot(0, &tool->form22, [this] { tool->form22.close(); });
    QTimer::singleShot(10000, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    tool.reset();
}

// A fault that closes the port while the monitor thread holds the line (the device gone, or a
// write the device refuses) shows on the window thread: the status panel, the connect button,
// the box of a refused write; the window goes on ticking. With reconnecting on (the default) a
// device that went away leaves the button down and the panel waiting for it.
TEST_F(TerminalWindow, PortFaultWhileTheMonitorOwnsTheLine)
{
    struct Case
    {
        const char* name;
        bool reconnect;
        bool refuseWrites; // else the device goes away
        QString status;
        uint32_t color;
        bool buttonDown;
        QStringList boxes;
    };
    const Case cases[] = {
        {"gone", false, false, QStringLiteral("  Not connected"), clRed, false, {}},
        {"gone, waiting", true, false, QStringLiteral("  Waiting for Com1 \u2026"), clMaroon, true, {}},
        {"write refused",
         false,
         true,
         QStringLiteral("  Not connected"),
         clRed,
         false,
         {QStringLiteral("Fatal: Cannot write sio")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        QList<bool> onWindowThread;
        SetMessageBoxHook([&](const QString&, const QString& text) {
            boxes.append(text);
            onWindowThread.append(QThread::currentThread() == qApp->thread());
        });
        // The simulated device in its bootloader answers the link, so the monitor thread writes;
        // the pseudo-terminal is a device that can go away.
        TPty pty;
        TSimProcess sim;
        if (c.refuseWrites) {
            ASSERT_TRUE(sim.Start({"--boot", "--rate", "0", "--baud", "115200"}));
            StorePort(sim.DevicePath());
        } else {
            ASSERT_TRUE(pty.Ok());
            StorePort(pty.Path());
        }
        AppIni().WriteBool(kCom, QStringLiteral("Reconnect"), c.reconnect);
        TFaultyPort::Shared faults;
        TDeviceSession::TOptions options;
        options.Opener = FaultyOpener(faults);
        Open(std::move(options));
        T2907V4monitor* mon = tool->session.Monitor();
        ASSERT_NE(mon, nullptr);
        mon->SetActive(true);
        if (!c.refuseWrites) {
            ASSERT_TRUE(pty.Send(kLinkBanner));
        }
        ASSERT_TRUE(TickUntil([&] { return mon->ComActive(); }));
        if (c.refuseWrites)
            faults.failWrites = true; // the monitor thread's next frame is refused
        else
            pty.CloseMaster();
        ASSERT_TRUE(TickUntil([&] { return StatusText() == c.status && boxes.size() == c.boxes.size(); }))
            << StatusText().toStdString();
        EXPECT_EQ(StatusColor(), c.color);
        EXPECT_EQ(Find<QPushButton>("btnComConnectA")->isChecked(), c.buttonDown);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_FALSE(onWindowThread.contains(false));
        PostMsg('A', 0, QStringLiteral("still here"), clGreen);
        Tick();
        EXPECT_TRUE(Lines(Pane("edLog")).contains(QStringLiteral("<< still here >>")));
        if (c.reconnect) {
            // The device is back at the same place: the port opens again and says so.
            TPty back;
            ASSERT_TRUE(back.Ok());
            StorePort(back.Path());
            ASSERT_TRUE(TickUntil([&] {
                return StatusText() == QStringLiteral("  Connected to Com1 at 115200 bd");
            })) << StatusText().toStdString();
            EXPECT_EQ(StatusColor(), clGreen);
            EXPECT_TRUE(Find<QPushButton>("btnComConnectA")->isChecked());
        }
        Close();
    }
}

// The main flow: the device's HWID record, the keys tool logged in with production data
// confirmed, the key block at the device and the notice in the Events pane.
TEST_F(TerminalWindow, HwidRecordProvisionsTheDevice)
{
    QFile config(program.Path(QStringLiteral("keysrv.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[account]\ncompany = Norv\nuser = tester\npassword = 290714\nnorv = 100 3\notaa = 10 0\n"
                 "sigfox = 5 1\nabp = 2 0\n[companies]\nNorv\n[server]\nkeylength = 11\n");
    config.close();
    TKeySrvProcess server({QStringLiteral("--config"), config.fileName()});
    ASSERT_NE(server.Port(), 0);
    AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("URL1"), server.Url());
    AppIni().WriteString(QStringLiteral("SvrComm"), QStringLiteral("URL"), server.Address());
    AppIni().WriteString(QStringLiteral("frmKeysTool"), QStringLiteral("ED_edCompany"),
                         QStringLiteral("Norv"));
    AppIni().WriteString(QStringLiteral("frmKeysTool"), QStringLiteral("ED_edUser"),
                         QStringLiteral("tester"));
    TCredentials().Write(Secrets::KeysToolPwd, QStringLiteral("290714"));

    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--rate", "0", "--baud", "115200", "--hwid", "2907A1B2C3D4E5F6"}));
    StorePort(sim.DevicePath());
    Open();
    TKeysToolCore& keys = tool->session.KeysTool();
    ASSERT_TRUE(keys.Connected()); // CheckLogin at start-up
    keys.SetProductionDataOK(true);
    // The device reports its HWID after a restart.
    Find<QPushButton>("BitBtn1")->click();
    ASSERT_TRUE(TickUntil([&] { return sim.HasNotice("KEYBLOCK"); }, 15000));
    EXPECT_FALSE(sim.Notices().filter(QStringLiteral("KEYBLOCK ok")).isEmpty())
        << sim.Notices().join('|').toStdString();
    ASSERT_TRUE(TickUntil([&] {
        return !Lines(Pane("edLog"))
                    .filter(QStringLiteral("<< Sending keys for HWID = 2907A1B2C3D4E5F6 >>"))
                    .isEmpty();
    }));
}
