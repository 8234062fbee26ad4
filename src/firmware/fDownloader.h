#pragma once

#include "app/StationLog.h"
#include "firmware/DownloadProgress.h"
#include "firmware/DownloaderQueue.h"
#include "firmware/FirmwareFolder.h"
#include "framework/gui/KVForm.h"
#include "widgets/MemoPane.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class T2907V4monitor;
class TComport;
class TFolderReader;
class TFolderWatch;
class TGradientPanel;
class TKVListBox;
class TMapCombobox;

// The firmware downloader window, "Downloader": the ".ehx" files of a folder with their header
// fields, the long description of the selected one, the connected device's HWID and DevEUI as
// the monitor thread reports them, its log, and "Download", which hands the selected file to the
// monitor thread. The window only binds controls: the folder's list is TFirmwareFolder (read by
// TFolderReader on a worker, when shown, when the folder is chosen and whenever TFolderWatch says
// it may have changed while the window is shown), the bus queue TDownloaderQueue, the progress
// and outcome TDownloadProgress.
//
// The monitor thread is active exactly while the window is shown. The queue, registered at
// Initialize, is drained every 50 ms (MsgTimer) for as long as the window exists, however it was
// closed or hidden. A download started with "Download" leaves one line in the station record when
// it ends, with the HWID and DevEUI the monitor then knows. The terminal window hands over its
// "Downloader" button (down shows the window, up hides it), the monitor thread and the port
// (whose loss stops a download's progress).
class TfrmDownloader : public TKVForm
{
    Q_OBJECT
public:
    static constexpr int kMsgTimerMs = 50;

    explicit TfrmDownloader(QWidget* parent = nullptr);
    ~TfrmDownloader() override;

    void SetEnablebutton(QAbstractButton* button);
    void SetMonitor(T2907V4monitor* monitor);
    T2907V4monitor* Monitor() const;
    void SetPort(TComport* port);

    void Initialize() override;

    // The event handlers, public for tests that drive the window as its timers and controls do.
    void MsgTimerTimer();
    void Timer1Timer();
    void btnDownloadClick();
    void ScanFolder();

    const TFirmwareFolder& Folder() const { return m_folder; }
    // A pass over the folder is running or waiting (the list shows its result when it ends).
    bool FolderReading() const;
    const TDownloadProgress& Progress() const { return m_progress; }
    bool MsgTimerActive() const;
    const TFolderWatch& Watch() const { return *m_watch; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool FormCloseQuery() override;

private:
    void BuildControls();
    QWidget* BuildFileArea(QWidget* parent);
    QWidget* BuildLogColumn(QWidget* parent);
    void FormShow();
    void FormHide();
    void mcbFirmwareMapNewMapSelect();
    void FolderRead(const QString& map, const QList<TListedFile>& files, bool full);
    void lbHexfileInfoSelect(int aDataInx);
    void ShowList(int count, bool changed);
    void SetMonitorActive(bool active);
    void ShowProgress();
    void RecordDownload(const TDownloadOutcome& outcome);
    void LogError(const QString& text);
    void AddLogLines(const QList<TMemoLine>& lines);

    TFirmwareFolder m_folder;
    TDownloaderQueue m_queue;
    TDownloadProgress m_progress;
    const TStationLog m_record;
    QString m_recordFile; // the file of the download started with "Download", until it ends

    TGradientPanel* GP1 = nullptr;
    TMemoPane* edLog = nullptr;
    QLabel* pnHWID = nullptr;
    QLabel* pnDevEUI = nullptr;
    TMapCombobox* mcbFirmwareMap = nullptr;
    TKVListBox* lbHexfileInfo = nullptr;
    QPlainTextEdit* edLongDescr = nullptr;
    QPushButton* btnDownload = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* m_statusText = nullptr;
    QTimer* MsgTimer = nullptr;
    TFolderWatch* m_watch = nullptr;
    TFolderReader* m_reader = nullptr;

    QPointer<T2907V4monitor> m_monitor; // null once the session has stopped the thread
    QPointer<TComport> m_port;
};
