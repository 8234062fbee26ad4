/*
 * Builds the downloader window and ties its parts together. A worker-read folder list
 * (TFolderReader into TFirmwareFolder) fills lbHexfileInfo, and a watcher asks for quick passes. A
 * message timer drains the monitor's queue into the HWID and DevEUI panels and the log. The
 * monitor link sends the chosen file and reports progress. Showing the window scans the folder,
 * starts watching and switches the monitor on; hiding switches it off and stops the watch. A
 * download started with the Download button is recorded on a thread-pool worker once it ends.
 */
#include "firmware/fDownloader.h"

#include "app/MonitorDevEui.h"
#include "app/StationLogDownload.h"
#include "firmware/DownloaderProvisioning.h"
#include "firmware/FolderReader.h"
#include "firmware/FolderWatch.h"
#include "framework/Clock.h"
#include "framework/Colors.h"
#include "framework/KvError.h"
#include "framework/gui/AccessibleNames.h"
#include "framework/gui/FormColors.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"
#include "widgets/ColorRef.h"
#include "widgets/FontFallback.h"
#include "widgets/MapCombobox.h"
#include "widgets/MemoPane.h"
#include "widgets/ShowButton.h"
#include "widgets/uGradientPanel.h"
#include "widgets/uKVListBox.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {

// Starting sizes in pixels; the splitters derive their first split from them.
constexpr int kClientWidth = 1061;
constexpr int kClientHeight = 669;
constexpr int kLogColumnWidth = 192;
constexpr int kProvisioningHeight = 281;
constexpr int kLongDescrHeight = 94;

// Selectable by mouse so the HWID and DevEUI can be copied; the frame matches the counter panels.
QLabel* ValuePanel(const char* name, QWidget* parent)
{
    auto* panel = NameControl(new QLabel(parent), QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(160);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return panel;
}

// Black text on the data background, the colour the file list also gets through SetBGColor.
void DataColors(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ColorRefToQColor(clDataBackground));
    p.setColor(QPalette::Text, ColorRefToQColor(clBlack));
    w->setPalette(p);
}

} // namespace

TfrmDownloader::TfrmDownloader(QWidget* parent)
    : TKVForm(QStringLiteral("frmDownloader"), parent), m_progress([] { return Clock::tickMs(); })
{
    setWindowTitle(QStringLiteral("Downloader"));
    BuildControls();
    resize(kClientWidth, kClientHeight);

    MsgTimer = new QTimer(this);
    MsgTimer->setObjectName(QStringLiteral("MsgTimer"));
    MsgTimer->setInterval(kMsgTimerMs);
    connect(MsgTimer, &QTimer::timeout, this, &TfrmDownloader::MsgTimerTimer);

    m_watch = new TFolderWatch(this);
    // Every watcher notice or poll becomes a quick pass through Timer1Timer; FolderRead takes the
    // result.
    connect(m_watch, &TFolderWatch::changed, this, &TfrmDownloader::Timer1Timer);
    m_reader = new TFolderReader(this);
    connect(m_reader, &TFolderReader::read, this, &TfrmDownloader::FolderRead);
    // Header errors of the list go to the log in red.
    m_folder.SetErrorSink([this](const QString& error) { LogError(error); });
}

TfrmDownloader::~TfrmDownloader()
{
    // The thread outlives the window: it must not stay switched on for a window that is gone.
    if (m_monitor && m_monitor->Active()) {
        try {
            m_monitor->SetActive(false);
        } catch (const KvError& e) {
            qWarning("Downloader: %s", qPrintable(e.message()));
        }
    }
}

void TfrmDownloader::BuildControls()
{
    auto* split = NameControl(new QSplitter(Qt::Horizontal, this), QStringLiteral("Splitter1"));
    split->setChildrenCollapsible(false);
    setCentralWidget(split);

    auto* left = NameControl(new QSplitter(Qt::Vertical, split), QStringLiteral("Splitter2"));
    left->setChildrenCollapsible(false);
    left->addWidget(BuildDownloaderProvisioning(left));
    left->addWidget(BuildFileArea(left));
    // The provisioning panel gets 281 pixels and the file area gets the remaining 669 - 281 = 388.
    left->setSizes({kProvisioningHeight, kClientHeight - kProvisioningHeight});
    split->addWidget(left);
    split->addWidget(BuildLogColumn(split));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // The log column starts at 192 pixels and the left side at 1061 - 192 = 869. The stretch
    // factors give every later widening to the left side.
    split->setSizes({kClientWidth - kLogColumnWidth, kLogColumnWidth});

    StatusBar1 = NameControl(new QStatusBar, QStringLiteral("StatusBar1"));
    m_statusText = NameControl(new QLabel, QStringLiteral("pnDownloadStatus"));
    StatusBar1->addWidget(m_statusText, 1);
    // Three fixed-width panels at the right end of the status bar, left empty here.
    for (int width : {150, 150, 50}) {
        auto* panel = new QLabel;
        panel->setFixedWidth(width);
        StatusBar1->addPermanentWidget(panel);
    }
    setStatusBar(StatusBar1);
}

QWidget* TfrmDownloader::BuildFileArea(QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(4, 4, 4, 4);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Device HWID"), area), 0, 0);
    pnHWID = ValuePanel("pnHWID", area);
    fields->addWidget(pnHWID, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("DEVEUI"), area), 0, 2);
    pnDevEUI = ValuePanel("pnDevEUI", area);
    fields->addWidget(pnDevEUI, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("Firmware map"), area), 1, 0);
    mcbFirmwareMap = NameControl(new TMapCombobox(area), QStringLiteral("mcbFirmwareMap"));
    mcbFirmwareMap->SetTitle(QStringLiteral("Selecteer map"));
    fields->addWidget(mcbFirmwareMap, 1, 1, 1, 3);
    fields->setColumnStretch(3, 1);
    column->addLayout(fields);
    connect(mcbFirmwareMap, &TMapCombobox::OnNewMapSelect, this, &TfrmDownloader::mcbFirmwareMapNewMapSelect);

    lbHexfileInfo = NameControl(new TKVListBox(area), QStringLiteral("lbHexfileInfo"));
    for (const auto& [caption, width] :
         {std::pair{"HWVer", 100}, std::pair{"FWVer", 100}, std::pair{"Name", 100}, std::pair{"Date", 100},
          std::pair{"Decription", 323}})
        lbHexfileInfo->AddSection(QString::fromLatin1(caption), width);
    lbHexfileInfo->SetOnDrawField(
        [this](TKVListBox*, int, int aDataInx, int aColumn, const TDrawNextField& draw) {
            // Each cell is drawn straight from m_folder by data index, so the list box keeps no
            // copy of the file data.
            draw(m_folder.CellText(aDataInx, aColumn), QLatin1Char('L'), kRowColor, kRowColor);
        });
    lbHexfileInfo->SetBGColor(clDataBackground);
    lbHexfileInfo->Loaded();
    connect(lbHexfileInfo, &TKVListBox::OnSelect, this, &TfrmDownloader::lbHexfileInfoSelect);

    edLongDescr = NameControl(new QPlainTextEdit(area), QStringLiteral("edLongDescr"));
    edLongDescr->setReadOnly(true);
    edLongDescr->setProperty("kvRichText", true);
    DataColors(edLongDescr);

    auto* listSplit = NameControl(new QSplitter(Qt::Vertical, area), QStringLiteral("Splitter3"));
    listSplit->setChildrenCollapsible(false);
    listSplit->addWidget(lbHexfileInfo);
    listSplit->addWidget(edLongDescr);
    listSplit->setStretchFactor(0, 1);
    listSplit->setSizes({200, kLongDescrHeight});
    column->addWidget(listSplit, 1);

    btnDownload =
        NameControl(new QPushButton(QStringLiteral("Download"), area), QStringLiteral("btnDownload"));
    btnDownload->setEnabled(false);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmDownloader::btnDownloadClick);
    column->addWidget(btnDownload);
    ProgressBar1 = NameControl(new QProgressBar(area), QStringLiteral("ProgressBar1"));
    // A range of 0 to 1 at value 0 shows an empty bar until ShowProgress sets the real total.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false); // until a download has blocks to count
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    column->addWidget(ProgressBar1);
    return area;
}

QWidget* TfrmDownloader::BuildLogColumn(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setMinimumWidth(120);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    GP1 = NameControl(new TGradientPanel(QStringLiteral("Log"), pane), QStringLiteral("GP1"));
    column->addWidget(GP1);
    GP1->Loaded();
    edLog = NameControl(new TMemoPane(pane), QStringLiteral("edLog"));
    edLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    edLog->setFont(FontOrFallback(QStringLiteral("Courier New"), 12, QFontDatabase::FixedFont));
    DataColors(edLog);
    column->addWidget(edLog, 1);
    return pane;
}

void TfrmDownloader::SetEnablebutton(QAbstractButton* button)
{
    new TShowButtonLink(this, button);
}

T2907V4monitor* TfrmDownloader::Monitor() const
{
    return m_monitor;
}

void TfrmDownloader::SetMonitor(T2907V4monitor* monitor)
{
    // The previous monitor's downloadChanged connection is dropped, so its progress no longer
    // reaches this window.
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = monitor;
    m_recordFile.clear(); // a download of another link is not this one's to record
    if (!m_monitor)
        return;
    // From the monitor's thread: queued to this window.
    connect(m_monitor, &T2907V4monitor::downloadChanged, this, [this](const TDownloadOutcome& outcome) {
        m_progress.Take(outcome);
        ShowProgress();
        RecordDownload(outcome);
    });
    // When the window is already shown, the new monitor is switched on at once; otherwise FormShow
    // does it.
    if (isVisible())
        SetMonitorActive(true);
}

void TfrmDownloader::SetPort(TComport* port)
{
    if (m_port)
        disconnect(m_port, nullptr, this, nullptr);
    m_port = port;
    if (!port)
        return;
    connect(port, &TComport::ComportChange, this, [this](int comport, int) {
        // Only a change with comport 0 resets the progress through PortLost and redraws it; any
        // other value is ignored.
        if (comport != 0)
            return;
        m_progress.PortLost();
        ShowProgress();
    });
}

void TfrmDownloader::Initialize()
{
    TKVForm::Initialize();
    mcbFirmwareMap->LoadCombobox();
    // The queue is opened before the timer starts, so the first tick drains a registered queue.
    m_queue.Open();
    MsgTimer->start();
}

bool TfrmDownloader::FolderReading() const
{
    return m_reader->Busy();
}

bool TfrmDownloader::MsgTimerActive() const
{
    return MsgTimer->isActive();
}

void TfrmDownloader::showEvent(QShowEvent* event)
{
    TKVForm::showEvent(event);
    // A window restored from its icon is not shown anew.
    if (!event->spontaneous())
        FormShow();
}

void TfrmDownloader::hideEvent(QHideEvent* event)
{
    TKVForm::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TfrmDownloader::FormShow()
{
    // The first row is selected again on each show, or the description is cleared when the list is
    // empty.
    if (m_folder.Count() > 0)
        lbHexfileInfo->SetItemIndex(0);
    else
        edLongDescr->clear();
    if (FormRunning())
        ScanFolder();
    // The watch starts on the paths known so far; FolderRead watches anew once the pass has
    // changed the list.
    m_watch->Watch(mcbFirmwareMap->Text(), m_folder.ListedPaths());
    SetMonitorActive(true);
}

void TfrmDownloader::FormHide()
{
    SetMonitorActive(false);
    m_watch->Stop();
}

// Closing with the close box hides the window; the queue is still drained (MsgTimer goes on), so
// the panels follow the device and the queue does not grow while the window is closed.
bool TfrmDownloader::FormCloseQuery()
{
    m_watch->Stop();
    return true;
}

void TfrmDownloader::SetMonitorActive(bool active)
{
    // A monitor already in the wanted state is left alone, so repeated show and hide calls cost
    // nothing. A failure to switch is logged rather than thrown.
    if (!m_monitor || m_monitor->Active() == active)
        return;
    try {
        m_monitor->SetActive(active);
    } catch (const KvError& e) {
        LogError(e.message());
    }
}

void TfrmDownloader::mcbFirmwareMapNewMapSelect()
{
    if (FormRunning())
        ScanFolder();
}

// The folder is read on a worker (TFolderReader); FolderRead shows what it found.
void TfrmDownloader::ScanFolder()
{
    // An empty known map makes every header be read; the list is rebuilt in FolderRead.
    m_reader->Read(mcbFirmwareMap->Text(), {}, true);
}

// A notice of the watcher or a poll: new files are appended, changed ones read again.
void TfrmDownloader::Timer1Timer()
{
    // The known time stamps let the listing read only the headers of new or changed files.
    m_reader->Read(mcbFirmwareMap->Text(), m_folder.Known(), false);
}

void TfrmDownloader::FolderRead(const QString& map, const QList<TListedFile>& files, bool full)
{
    // A pass over a folder that is no longer chosen: the pass over the new one follows.
    if (map != mcbFirmwareMap->Text())
        return;
    const int before = lbHexfileInfo->Count();
    const bool changed = m_folder.Take(map, files, full);
    // After a full pass the same number of files may be other files: the rows are sorted again.
    if (full && m_folder.Count() == before)
        lbHexfileInfo->SetCount(0);
    ShowList(m_folder.Count(), changed);
    // Watched anew only when the list changed, and only while visible: a hidden window has stopped
    // its watch and must not restart it.
    if (changed && isVisible())
        m_watch->Watch(m_folder.FWMap(), m_folder.ListedPaths());
}

void TfrmDownloader::ShowList(int count, bool changed)
{
    lbHexfileInfo->SetCount(count);
    // Without a change, the count is still applied but the selection and description are left as
    // they are, so a poll that finds nothing new redraws nothing.
    if (!changed)
        return;
    if (count > 0 && lbHexfileInfo->SelectedX() < 0)
        lbHexfileInfo->SetItemIndex(0);
    const int selected = lbHexfileInfo->SelectedX();
    lbHexfileInfoSelect(selected);
    lbHexfileInfo->Invalidate();
}

void TfrmDownloader::lbHexfileInfoSelect(int aDataInx)
{
    const bool valid = aDataInx >= 0 && aDataInx < m_folder.Count();
    if (valid) {
        const QString text = m_folder.LongDescription(aDataInx);
        // Compared first because setPlainText resets the pane's scroll position and selection even
        // when the text is the same.
        if (edLongDescr->toPlainText() != text)
            edLongDescr->setPlainText(text);
    } else {
        edLongDescr->clear();
    }
    // Download is enabled only while a valid row is selected.
    btnDownload->setEnabled(valid);
}

void TfrmDownloader::btnDownloadClick()
{
    const int selected = lbHexfileInfo->SelectedX();
    if (selected < 0 || selected >= m_folder.Count())
        return;
    if (!m_monitor) {
        LogError(QStringLiteral("No device link: the firmware cannot be sent"));
        return;
    }
    // The path is kept so RecordDownload can write it once the monitor reports the end; SetMonitor
    // clears it.
    m_recordFile = m_folder.FilePath(selected);
    m_monitor->DownloadFile(m_recordFile);
}

// The line of the unit the download went to, once, when the download started here has ended.
// It is written on a worker of the program's thread pool: hashing the firmware file and waiting
// for the record's machine-wide lock must not hold up the window. Its error comes back queued (a
// watcher of this window); a worker still running when the window goes finishes on its own.
void TfrmDownloader::RecordDownload(const TDownloadOutcome& outcome)
{
    if (m_recordFile.isEmpty() || !m_monitor || !DownloadEnded(outcome))
        return;
    // std::exchange empties m_recordFile at once, so later outcomes of the same download record
    // nothing.
    const QString file = std::exchange(m_recordFile, QString());
    const QString hwid = m_monitor->HWID();
    // The HWID and DevEUI are read here on the window thread; the worker gets copies only.
    const QString devEui = MonitorDevEui(*m_monitor, hwid);

    auto promise = std::make_shared<QPromise<QString>>();
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // The error is read only when the worker added a result; an empty string means the record
        // was written.
        const QString error = watcher->future().resultCount() > 0 ? watcher->result() : QString();
        watcher->deleteLater();
        if (!error.isEmpty())
            LogError(error);
    });
    watcher->setFuture(promise->future());
    // The promise is started before the worker is queued, so the watched future is running from
    // the start.
    promise->start();
    // Everything is captured by value, m_record included, so the worker never touches the window,
    // which may be gone when it runs.
    QThreadPool::globalInstance()->start([promise, record = m_record, file, hwid, devEui, outcome] {
        QString error;
        try {
            AppendDownloadRecord(record, file, hwid, devEui, outcome);
        } catch (const KvError& e) {
            error = e.message();
        }
        promise->addResult(error);
        promise->finish();
    });
}

void TfrmDownloader::MsgTimerTimer()
{
    // Runs on every tick, even while the window is hidden, so the queue is emptied and the panels
    // stay current.
    const TDownloaderNews news = m_queue.Drain();
    if (news.hwid)
        pnHWID->setText(*news.hwid);
    if (news.devEui)
        pnDevEUI->setText(*news.devEui);
    if (news.lines.isEmpty())
        return;
    QList<TMemoLine> lines;
    lines.reserve(news.lines.size());
    for (const auto& line : news.lines)
        lines.append({line.text, line.color});
    AddLogLines(lines);
}

void TfrmDownloader::AddLogLines(const QList<TMemoLine>& lines)
{
    try {
        edLog->AddMemoLines(lines);
    } catch (const KvError& e) {
        // The lines are shown; only their copy in the text log failed.
        qWarning("Downloader log: %s", qPrintable(e.message()));
    }
}

void TfrmDownloader::ShowProgress()
{
    // std::max keeps the range non-empty: a total of 0 gives 0 to 1 with the text hidden, while a
    // total of 120 with 30 sent shows "30 / 120".
    ProgressBar1->setRange(0, std::max(1, m_progress.Total()));
    ProgressBar1->setValue(m_progress.Sent());
    ProgressBar1->setTextVisible(m_progress.Total() > 0);
    m_statusText->setText(m_progress.Text());
}

void TfrmDownloader::LogError(const QString& text)
{
    // Errors of the window are written to the log pane in red.
    AddLogLines({TMemoLine{text, clRed}});
}
