/*
 * Builds the terminal window's widgets and binds them to the session's TTerminalCore. The top bar
 * holds the port, baud, Time and tool buttons; the left column holds the Monitor, Terminal and
 * Events panes; the right column holds the value list and three plot panels. Initialize runs its
 * steps in a numbered order; for example, BindPane loads the picker history before Log On is
 * re-applied with it. Timer1 (100 ms) polls the core and then copies pane text and list changes to
 * the widgets. Timer2 (1 s) repaints the list so that Age advances. Any tool window may be null.
 */
#include "app/fTerminal.h"

#include "app/CommandLine.h"
#include "app/ComportBinding.h"
#include "app/DeviceSession.h"
#include "app/NamedButton.h"
#include "app/PaneControls.h"
#include "app/PaneMirror.h"
#include "app/PlotImage.h"
#include "app/PlotPanel.h"
#include "app/PortComboBox.h"
#include "app/TerminalCore.h"
#include "firmware/fDownloader.h"
#include "firmware/fFlashDownloader.h"
#include "framework/Colors.h"
#include "framework/DebugMode.h"
#include "framework/LFormat.h"
#include "framework/gui/AccessibleNames.h"
#include "framework/gui/FormColors.h"
#include "framework/gui/ShowingErrors.h"
#include "keys/fKeysTool.h"
#include "serial/uKVUartX.h"
#include "widgets/ColorRef.h"
#include "widgets/FontFallback.h"
#include "widgets/MemoPane.h"
#include "widgets/uFileCombobox1.h"
#include "widgets/uGradientPanel.h"
#include "widgets/uKVListBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// These are the design client size and the bar, column and pane heights in pixels; the splitters'
// starting sizes are computed from them.
constexpr int kClientWidth = 1046;
constexpr int kClientHeight = 677;
constexpr int kTopBarHeight = 37;
constexpr int kButtonBarHeight = 25;
constexpr int kRightColumnWidth = 243;
constexpr int kPlotHeight = 119;
constexpr int kLowerPaneHeight = 137;
constexpr int kListRowHeight = 13;
constexpr int kFontPixels = 11;

const QString kSettingShowDownloader = QStringLiteral("ShowDownloader");

// Puts one button at the left of a fixed-height bar; the stretch keeps the button from widening to
// the bar's width.
QWidget* ButtonBar(QPushButton* button, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setFixedHeight(kButtonBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 2, 1);
    button->setParent(bar);
    row->addWidget(button);
    row->addStretch(1);
    return bar;
}

// Colours are 00BBGGRR values converted by ColorRefToQColor; only the text role changes, so the
// label's background stays as it was.
void SetTextColor(QWidget* w, uint32_t color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ColorRefToQColor(color));
    w->setPalette(p);
}

} // namespace

TForm22::TForm22(TDeviceSession& session, QWidget* parent)
    : TKVForm(QStringLiteral("Form22"), parent), m_session(session)
{
    // Bold Tahoma at kFontPixels, or a general fallback when Tahoma is missing, becomes the window
    // default; the panes override it with a fixed font.
    QFont font = FontOrFallback(QStringLiteral("Tahoma"), kFontPixels, QFontDatabase::GeneralFont);
    font.setBold(true);
    setFont(font);
    QPalette p = palette();
    // Labels, buttons and edit fields get navy text; ApplyDataColors later sets black text again
    // for the data areas.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, ColorRefToQColor(clNavy));
    setPalette(p);

    BuildLayout();
    resize(kClientWidth, kClientHeight);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 is started only in Initialize, while Timer2 runs from construction and only
    // invalidates the list once it is loaded.
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &TForm22::Timer1Timer);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(1000);
    connect(m_timer2, &QTimer::timeout, this, &TForm22::Timer2Timer);
    m_timer2->start();

    // Arguments handed over later (or at the first show) may ask for the "Downloader" button.
    SetOnNewArguments([this] {
        if (Arguments().contains(kDownloaderArgument))
            ShowDownloaderButton();
    });
}

TForm22::~TForm22()
{
    // FormDestroy: the monitor thread is stopped and waited for; then the settings are saved.
    m_timer1->stop();
    // Both timers stop before the monitor is stopped, so no tick reaches the session while it
    // shuts down.
    m_timer2->stop();
    m_session.StopMonitor();
    SaveIniOnce();
}

// Stores the tool windows before Initialize, which uses each one only when it is non-null.
void TForm22::SetToolWindows(TfrmKeysTool* keysTool, TfrmDownloader* downloader,
                             TfrmFlashDownloader* flashTool)
{
    m_keysTool = keysTool;
    m_downloader = downloader;
    m_flashTool = flashTool;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TForm22::BuildLayout()
{
    // A central widget stacks the top bar over a horizontal splitter; only the left column
    // stretches, so at the 1046-pixel start width the left column gets 803 and the right gets 243.
    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTopBar());

    auto* split = NameControl(new QSplitter(Qt::Horizontal, client), QStringLiteral("Splitter1"));
    split->setChildrenCollapsible(false);
    split->addWidget(BuildLeftColumn());
    split->addWidget(BuildRightColumn());
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({kClientWidth - kRightColumnWidth, kRightColumnWidth});
    column->addWidget(split, 1);
}

QWidget* TForm22::BuildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);

    m_btnComConnectA = NamedButton(QStringLiteral("Connect"), QStringLiteral("btnComConnectA"), true, bar);
    m_cbPortA = NameControl(new TPortComboBox(bar), QStringLiteral("cbPortA"));
    m_cbPortA->setMinimumWidth(90);
    m_cbBaudA = NameControl(new QComboBox(bar), QStringLiteral("cbBaudA"));
    m_cbBaudA->setToolTip(QStringLiteral("Default 115200"));
    m_cbBaudA->setMinimumWidth(80);
    m_cbTime = NameControl(new QCheckBox(QStringLiteral("Time"), bar), QStringLiteral("cbTime"));
    // Time starts checked, the same as the core's default; BindPanes still copies the box's state
    // to the core.
    m_cbTime->setChecked(true);
    m_pnStatA = NameControl(new QLabel(bar), QStringLiteral("pnStatA"));
    m_pnStatA->setFrameShape(QFrame::Panel);
    m_pnStatA->setFrameShadow(QFrame::Sunken);
    m_btnFlashDownloader =
        NamedButton(QStringLiteral("Flash Tool"), QStringLiteral("btnFlashDownloader"), true, bar);
    m_btnDownloader = NamedButton(QStringLiteral("Downloader"), QStringLiteral("btnDownloader"), true, bar);
    m_btnKeysTool = NamedButton(QStringLiteral("Keys Tool"), QStringLiteral("btnKeysTool"), true, bar);
    // Both tool buttons start hidden; only Downloader can be shown again here, through
    // ShowDownloaderButton.
    m_btnFlashDownloader->setVisible(false);
    m_btnDownloader->setVisible(false);

    row->addWidget(m_btnComConnectA);
    row->addWidget(m_cbPortA);
    row->addWidget(m_cbBaudA);
    row->addWidget(m_cbTime);
    // Only the status label stretches, which keeps the tool buttons at the right edge.
    row->addWidget(m_pnStatA, 1);
    row->addWidget(m_btnFlashDownloader);
    row->addWidget(m_btnDownloader);
    row->addWidget(m_btnKeysTool);

    // The binding drives Connect, port and baud; it receives the port later through Bind, and gets
    // nullptr until the session starts.
    m_comBinding = new TComportBinding(m_btnComConnectA, m_cbPortA, m_cbBaudA, this);
    // "Downloader" and "Flash Tool" release each other.
    connect(m_btnDownloader, &QPushButton::toggled, this, [this](bool down) {
        if (down)
            m_btnFlashDownloader->setChecked(false);
    });
    connect(m_btnFlashDownloader, &QPushButton::toggled, this, [this](bool down) {
        if (down)
            m_btnDownloader->setChecked(false);
    });
    return bar;
}

QWidget* TForm22::BuildPane(const QString& caption, const QString& captionName, TMemoPane* memo,
                            TPaneControls* controls)
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Each pane is a caption bar over the memo, with send and log controls below it for Monitor
    // and Terminal only; Events passes no controls.
    auto* bar = NameControl(new TGradientPanel(caption, pane), captionName);
    column->addWidget(bar);
    bar->Loaded();
    memo->setParent(pane);
    // The panes show only the characters 32..127 in a monospace font: text shaping and kerning
    // would change nothing they show and cost most of an append.
    QFont paneFont = FontOrFallback(QStringLiteral("Courier New"), kFontPixels, QFontDatabase::FixedFont);
    paneFont.setStyleStrategy(QFont::PreferNoShaping);
    paneFont.setKerning(false);
    memo->setFont(paneFont);
    column->addWidget(memo, 1);
    if (controls) {
        controls->setParent(pane);
        column->addWidget(controls);
    }
    return pane;
}

QWidget* TForm22::BuildLeftColumn()
{
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bitBtn1 = NamedButton(QStringLiteral("Reboot"), QStringLiteral("BitBtn1"), false, left);
    column->addWidget(ButtonBar(m_bitBtn1, left));
    connect(m_bitBtn1, &QPushButton::clicked, this, &TForm22::BitBtn1Click);

    // Slot 0 is Monitor and slot 1 is Terminal, the same numbering TTerminalCore::Pane uses, so
    // pane indices pass straight through.
    m_panes[0].memo = NameControl(new TMemoPane(left), QStringLiteral("MemoMon"));
    m_panes[0].controls = new TPaneControls(QStringLiteral("Mon"), QStringLiteral("fcbMonLogfileName"), left);
    m_panes[1].memo = NameControl(new TMemoPane(left), QStringLiteral("MemoTerm"));
    m_panes[1].controls =
        new TPaneControls(QStringLiteral("Term"), QStringLiteral("fcbTermLogFileName"), left);
    m_edLog = NameControl(new TMemoPane(left), QStringLiteral("edLog"));

    auto* split = NameControl(new QSplitter(Qt::Vertical, left), QStringLiteral("Splitter2"));
    split->setChildrenCollapsible(false);
    split->addWidget(BuildPane(QStringLiteral("Monitor"), QStringLiteral("GradientPanel1"), m_panes[0].memo,
                               m_panes[0].controls));
    split->addWidget(BuildPane(QStringLiteral("Terminal Rx"), QStringLiteral("GradientPanel2"),
                               m_panes[1].memo, m_panes[1].controls));
    split->addWidget(BuildPane(QStringLiteral("Events"), QStringLiteral("GradientPanel3"), m_edLog, nullptr));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setStretchFactor(2, 0);
    // Monitor gets the rest and is the only pane that stretches: 677 - 37 - 25 - 2*137 = 341
    // pixels to start.
    split->setSizes({kClientHeight - kTopBarHeight - kButtonBarHeight - 2 * kLowerPaneHeight,
                     kLowerPaneHeight, kLowerPaneHeight});
    column->addWidget(split, 1);
    return left;
}

QWidget* TForm22::BuildRightColumn()
{
    auto* right = new QWidget(this);
    right->setMinimumWidth(120);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_btnDbgClrA = NamedButton(QStringLiteral("Clear"), QStringLiteral("btnDbgClrA"), false, right);
    column->addWidget(ButtonBar(m_btnDbgClrA, right));

    m_list = NameControl(new TKVListBox(right), QStringLiteral("KVListBox1"));
    // The Name, Value and Age columns are in the order ValueListCell serves them: 0 Name, 1 Value,
    // 2 Age.
    m_list->AddSection(QStringLiteral("Name"), 100);
    m_list->AddSection(QStringLiteral("Value"), 100);
    m_list->AddSection(QStringLiteral("Age"), 41);
    m_list->SetItemHeight(kListRowHeight);

    // Panel3 shows GNSS, Panel19 the scope and Panel18 the FFT (see BindPlots); only the scope and
    // FFT panels name a scale button.
    m_panel3 = new TPlotPanel(QStringLiteral("Panel3"), QStringLiteral("ImgGPS"), QString(), right);
    m_panel19 =
        new TPlotPanel(QStringLiteral("Panel19"), QStringLiteral("imgScp"), QStringLiteral("BitBtn3"), right);
    m_panel18 =
        new TPlotPanel(QStringLiteral("Panel18"), QStringLiteral("imgFFT"), QStringLiteral("BitBtn2"), right);

    auto* split = NameControl(new QSplitter(Qt::Vertical, right), QStringLiteral("Splitter3"));
    split->setChildrenCollapsible(false);
    split->addWidget(m_list);
    split->addWidget(m_panel3);
    split->addWidget(m_panel19);
    split->addWidget(m_panel18);
    split->setStretchFactor(0, 1);
    // The list gets the rest and is the only part that stretches: 677 - 37 - 25 - 3*119 = 258
    // pixels to start.
    split->setSizes({kClientHeight - kTopBarHeight - kButtonBarHeight - 3 * kPlotHeight, kPlotHeight,
                     kPlotHeight, kPlotHeight});
    column->addWidget(split, 1);
    return right;
}

void TForm22::ApplyDataColors()
{
    // Data areas get the data background with black text in place of the window's navy; the plot
    // panels need autoFillBackground for their Window colour to be painted.
    const QColor data = ColorRefToQColor(clDataBackground);
    for (QWidget* w : {static_cast<QWidget*>(m_panes[0].memo), static_cast<QWidget*>(m_panes[1].memo),
                       static_cast<QWidget*>(m_edLog)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, data);
        p.setColor(QPalette::Text, ColorRefToQColor(clBlack));
        w->setPalette(p);
    }
    m_list->SetBGColor(clDataBackground);
    for (TPlotPanel* panel : {m_panel3, m_panel19, m_panel18}) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, data);
        panel->setPalette(p);
        panel->setAutoFillBackground(true);
    }
}

void TForm22::ShowDownloaderButton()
{
    m_btnDownloader->setVisible(true);
}

// ---------------------------------------------------------------------------------------------
// Initialisation and shutdown

void TForm22::Initialize()
{
    TTerminalCore& core = m_session.Terminal();
    // TKVForm::Initialize comes first, so the controls hold their restored settings (Time, Direct,
    // Log On, picker) before the steps below read them.
    TKVForm::Initialize(); // 1: settings restored, colours, running
    core.Initialize();     // 2, 4, 9, 10: log times, bus queue, empty list, parser, scales
    BindPanes();           // 3: the log entries' controls
    ApplyDataColors();     // 5: window colour (base), data areas
    // Timer2 repaints the list only after this point, since it checks IsLoaded.
    m_list->Loaded();
    BindList();
    BindPlots();
    // The binding starts with no port; the portChanged handler below rebinds it on every port
    // change.
    m_comBinding->Bind(nullptr);
    // This is connected before m_session.Start(), so any portChanged that Start emits is already
    // handled.
    connect(&m_session, &TDeviceSession::portChanged, this, [this](TComport* port) {
        m_comBinding->Bind(port);
        if (m_downloader) // a download in progress stops when the port is lost
            m_downloader->SetPort(port);
        if (port)
            connect(port, &TComport::waitingChanged, this, &TForm22::PortWaitingChanged);
    });
    connect(&m_session, &TDeviceSession::ComportChange, this, &TForm22::ComportChanged);
    // Paints the status label once before the session starts: Not connected, or the waiting text
    // if a port already waits.
    ComportChanged(0, 0);
    m_session.Start();      // 6, 7: port object (restored, opened) and monitor thread
    // The poll also copes with no port and no link; it then simply reads nothing.
    m_timer1->start();      // 8
    // Re-applies each pane's restored Log On with the picker text loaded in BindPane, which also
    // sets the controls and syncs Events.
    for (int pane : {0, 1}) // 11: "Log On" as restored, Monitor first
        LogOnChanged(pane);
    DebugMode = false; // 12
    if (m_keysTool) {  // 13
        m_btnKeysTool->setChecked(false);
        m_keysTool->SetEnablebutton(m_btnKeysTool);
        // The login waits for the key server (up to its time-out) in a loop that keeps the
        // windows painted. Started by a timer, it runs once this window is on screen, so a slow
        // or unreachable server never holds back the first paint, and it never starts inside
        // another request's wait (such a wait holds the program's timers back).
        auto* login = new QTimer(this);
        // A single shot at 0 ms fires on an event-loop pass after Initialize returns; the timer
        // then deletes itself.
        login->setSingleShot(true);
        connect(login, &QTimer::timeout, m_keysTool.data(), &TfrmKeysTool::CheckLogin);
        connect(login, &QTimer::timeout, login, &QObject::deleteLater);
        login->start(0);
    }
    if (m_downloader) { // 14
        m_btnDownloader->setChecked(false);
        m_downloader->SetEnablebutton(m_btnDownloader);
    }
    if (m_flashTool) // 15
        m_flashTool->SetEnablebutton(m_btnFlashDownloader);
    if (m_downloader) // 16
        m_downloader->SetMonitor(m_session.Monitor());
    // The ShowDownloader setting (default false) shows the button, as the downloader argument
    // does.
    if (LoadRegBool(kSettingShowDownloader, false, false))
        ShowDownloaderButton();
}

// Always allows the close; stopping the timers again in the destructor is harmless for QTimer.
bool TForm22::FormCloseQuery()
{
    // The port object is released (the monitor thread stops using it first); both timers stop.
    // The downloader lets go of the monitor thread by itself when the thread is gone.
    m_timer1->stop();
    m_timer2->stop();
    m_session.ReleasePort();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Timers, port state, Reboot

void TForm22::Timer1Timer()
{
    // Core work comes first (read the port, parse, drain the bus), then the widget copies, so each
    // tick shows everything received up to it.
    TTerminalCore& core = m_session.Terminal();
    core.PollSerial();
    core.DrainBus();
    FlushPanes();
    FlushList();
}

void TForm22::Timer2Timer()
{
    // The per-second invalidate is what moves the Age column, which is computed from the current
    // time at each draw.
    if (m_list->IsLoaded())
        m_list->Invalidate();
}

void TForm22::ComportChanged(int Comport, int Baud)
{
    const TComport* port = m_session.Port();
    // A non-zero Comport means connected, e.g. (3, 115200) shows "Connected to Com3 at 115200 bd"
    // in green; zero falls back to the port's waiting text or to Not connected.
    if (Comport != 0) {
        m_pnStatA->setText(QStringLiteral("  ") + LFormat("Connected to Com%d at %d bd", Comport, Baud));
        SetTextColor(m_pnStatA, clGreen);
    } else if (port && port->Waiting()) {
        // The device went away and the port waits for it to come back.
        m_pnStatA->setText(port->WaitingText());
        SetTextColor(m_pnStatA, clMaroon);
    } else {
        m_pnStatA->setText(QStringLiteral("  ") + LFormat("Not connected"));
        SetTextColor(m_pnStatA, clRed);
    }
}

void TForm22::PortWaitingChanged()
{
    // A reopen reports itself through the change notice; a closed port shows whether it waits.
    const TComport* port = m_session.Port();
    if (port && !port->ComPortIsOpen())
        ComportChanged(0, 0);
}

void TForm22::BitBtn1Click()
{
    // The core writes the text |Res| to the port; with no port nothing is sent.
    m_session.Terminal().Reboot();
}

// ---------------------------------------------------------------------------------------------
// Panes

void TForm22::BindPanes()
{
    TTerminalCore& core = m_session.Terminal();
    // Each mirror copies core text into a memo on Sync; mirror 2 is Events, which LogOnChanged
    // syncs at once instead of waiting for the tick.
    m_mirrors[0] = new TPaneMirror(core.Pane(0).text, *m_panes[0].memo, this);
    m_mirrors[1] = new TPaneMirror(core.Pane(1).text, *m_panes[1].memo, this);
    m_mirrors[2] = new TPaneMirror(core.Events(), *m_edLog, this);
    // The core takes the box's current, possibly restored, state first; later toggles go straight
    // to SetTimeOn.
    core.SetTimeOn(m_cbTime->isChecked());
    connect(m_cbTime, &QCheckBox::toggled, &core, &TTerminalCore::SetTimeOn);
    for (int pane : {0, 1})
        BindPane(pane);
}

void TForm22::BindPane(int pane)
{
    TPaneControls* c = m_panes[pane].controls;
    // Each lambda captures the pane index, so both panes share one set of handlers.
    connect(c->Send, &QPushButton::clicked, this, [this, pane] { SendClick(pane); });
    connect(c->Direct, &QPushButton::clicked, this, [this, pane] { DirectClick(pane); });
    connect(c->ClearTx, &QPushButton::clicked, this, [this, pane] { ClearTxClick(pane); });
    connect(c->LogOn, &QPushButton::clicked, this, [this, pane] { LogOnChanged(pane); });
    connect(c->LogClear, &QPushButton::clicked, this, [this, pane] { ClearLogFile(pane); });
    connect(c->Picker, &TFileCombobox1::OnNewFileSelect, this, [this, pane] { LogFileSelected(pane); });
    // The filter lets key presses in Tx be sent in direct mode (see eventFilter).
    c->Tx->installEventFilter(this);
    // The picker's history is needed now: Initialize re-applies "Log On" with its file.
    c->Picker->LoadCombobox();
    // A restored "Direct" leaves "Send" as a click on it would.
    c->Send->setEnabled(!c->Direct->isChecked());
}

bool TForm22::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in a pane's Tx field with Direct checked are sent; the event is never
    // consumed here, because the base class's answer is returned, so the field still takes the
    // key.
    if (event->type() == QEvent::KeyPress) {
        for (int pane : {0, 1}) {
            const TPaneControls* c = m_panes[pane].controls;
            if (watched != c->Tx || !c->Direct->isChecked())
                continue;
            // In direct mode each typed character goes out at once; the edit field takes it too.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys with no text, such as arrows or Shift, send nothing; a key text of several
            // characters sends each one.
            for (QChar ch : text)
                m_session.Terminal().SendKey(pane, ch);
        }
    }
    return TKVForm::eventFilter(watched, event);
}

void TForm22::SendClick(int pane)
{
    QLineEdit* tx = m_panes[pane].controls->Tx;
    m_session.Terminal().SendLine(pane, tx->text());
    // Only the Monitor pane clears its Tx field after sending; Terminal's Tx keeps its text.
    if (pane == 0)
        tx->clear();
}

void TForm22::DirectClick(int pane)
{
    TPaneControls* c = m_panes[pane].controls;
    // Send stays disabled while Direct is checked, since typed keys go out on their own.
    c->Send->setEnabled(!c->Direct->isChecked());
}

void TForm22::ClearTxClick(int pane)
{
    m_panes[pane].controls->Tx->clear();
    // Clears both the Tx field and the pane's received text, then syncs the mirror so the memo
    // empties before the next tick.
    m_session.Terminal().Pane(pane).text.Clear();
    m_mirrors[pane]->Sync();
}

void TForm22::LogOnChanged(int pane)
{
    TPaneControls* c = m_panes[pane].controls;
    // The picker text is passed as the file to log to; the core's answer sets all three controls.
    const TLogControls state =
        m_session.Terminal().LogOnChanged(pane, c->Picker->Text(), c->LogOn->isChecked());
    c->LogOn->setEnabled(state.logOnEnabled);
    c->LogClear->setEnabled(state.clearEnabled);
    c->Picker->setEnabled(state.pickerEnabled);
    m_mirrors[2]->Sync();
}

void TForm22::LogFileSelected(int pane)
{
    TPaneControls* c = m_panes[pane].controls;
    // A newly selected file changes only Log On and Clear; the picker keeps its enabled state.
    const TLogControls state = m_session.Terminal().Pane(pane).log.LogFileSelected(c->Picker->Text());
    c->LogOn->setEnabled(state.logOnEnabled);
    c->LogClear->setEnabled(state.clearEnabled);
}

void TForm22::ClearLogFile(int pane)
{
    // Clears the log file named in the picker, wrapped in ShowingErrors like the plot scale
    // buttons.
    ShowingErrors(
        [&] { m_session.Terminal().Pane(pane).log.ClearLogFile(m_panes[pane].controls->Picker->Text()); });
}

void TForm22::FlushPanes()
{
    for (TPaneMirror* mirror : m_mirrors)
        mirror->Sync();
}

// ---------------------------------------------------------------------------------------------
// Value list and plots

void TForm22::BindList()
{
    TTerminalCore& core = m_session.Terminal();
    // Captures the core by reference; the session outlives this window because TToolWindows
    // destroys it last. A cell out of range gives no draw call.
    m_list->SetOnDrawField([&core](TKVListBox*, int, int aDataInx, int aColumn, const TDrawNextField& draw) {
        if (const std::optional<TListCell> cell = core.KVListBox1DrawField(aDataInx, aColumn))
            draw(cell->text, cell->align, cell->textColor, cell->background);
    });
    // Changes are only collected here; FlushList repaints them on the next tick, so a burst of
    // values costs one repaint.
    connect(&core, &TTerminalCore::valueChanged, this, [this](int dataIndex) {
        if (dataIndex < 0)
            m_allItemsChanged = true;
        else
            m_changedItems.insert(dataIndex);
    });
    connect(m_btnDbgClrA, &QPushButton::clicked, this, [this] {
        m_session.Terminal().btnDbgClrClick();
        FlushList();
    });
}

void TForm22::FlushList()
{
    if (m_changedItems.isEmpty() && !m_allItemsChanged)
        return;
    // Only the rows of entries that changed since the last tick are painted again.
    const QSet<int> changed = std::exchange(m_changedItems, {});
    const bool all = std::exchange(m_allItemsChanged, false);
    const int count = m_session.Terminal().Values().Count();
    // When the count differs, SetCount is the only update made, even for changed rows; otherwise
    // -1 repaints everything and indices repaint only their rows.
    if (m_list->Count() != count)
        m_list->SetCount(count);
    else if (all)
        m_list->Invalidate();
    else
        m_list->InvalidateItems(changed);
}

void TForm22::BindPlots()
{
    TTerminalCore& core = m_session.Terminal();
    // Each drawing goes to the panel of its kind; None never arrives, because ResizePlot returns
    // early for it.
    connect(&core, &TTerminalCore::plotDrawn, this, [this](TPlotKind kind, const TPlotDrawing& drawing) {
        switch (kind) {
        case TPlotKind::FFT:
            m_panel18->Image()->SetDrawing(drawing);
            break;
        case TPlotKind::Scope:
            m_panel19->Image()->SetDrawing(drawing);
            break;
        case TPlotKind::GNSS:
            m_panel3->Image()->SetDrawing(drawing);
            break;
        case TPlotKind::None:
            break;
        }
    });
    const std::pair<TPlotPanel*, TPlotKind> panels[] = {
        {m_panel18, TPlotKind::FFT}, {m_panel19, TPlotKind::Scope}, {m_panel3, TPlotKind::GNSS}};
    // Each panel reports resizes to the core, and a first ResizePlot at its current contents size
    // draws it now from whatever data the plots hold.
    for (const auto& [panel, kind] : panels) {
        // k is a plain copy because lambdas cannot capture structured bindings before C++20.
        const TPlotKind k = kind;
        connect(panel, &TPlotPanel::resized, this,
                [this, k](int w, int h) { m_session.Terminal().ResizePlot(k, w, h); });
        m_session.Terminal().ResizePlot(k, panel->contentsRect().width(), panel->contentsRect().height());
    }
    // Only FFT (Panel18) and scope (Panel19) have scale buttons; each rescales its plot through
    // ShowingErrors.
    connect(m_panel18->ScaleButton(), &QAbstractButton::clicked, this,
            [this] { ShowingErrors([this] { m_session.Terminal().Plots().AutoScaleFFT(); }); });
    connect(m_panel19->ScaleButton(), &QAbstractButton::clicked, this,
            [this] { ShowingErrors([this] { m_session.Terminal().Plots().AutoScaleSCP(); }); });
}
