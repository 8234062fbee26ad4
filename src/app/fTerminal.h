#pragma once

#include "framework/gui/KVForm.h"

#include <QPointer>
#include <QSet>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TComportBinding;
class TDeviceSession;
class TKVListBox;
class TMemoPane;
class TPaneControls;
class TPaneMirror;
class TPlotPanel;
class TPortComboBox;
class TfrmDownloader;
class TfrmFlashDownloader;
class TfrmKeysTool;
enum class TPlotKind;

// The terminal window, the program's main window. It shows what the device writes on the serial
// line: the Monitor and Terminal panes, the Events pane with the notices of the whole program,
// the Name/Value/Age list of the device's values and the three plots of its blobs; it carries
// the port's controls, "Reboot", and the buttons of the other windows.
//
// The window binds its controls to the device session (port, monitor thread, terminal core, keys
// tool core) and paints what the terminal core reports; it never parses and never waits for the
// device. Timer1 (100 ms) runs the receive pump and shows the bus records, then brings the panes
// and the list up to date in one step; Timer2 (1 s) repaints the list so ages advance.
class TForm22 : public TKVForm
{
    Q_OBJECT
public:
    explicit TForm22(TDeviceSession& session, QWidget* parent = nullptr);
    ~TForm22() override; // FormDestroy

    // The other windows, created after this one; Initialize hands them their buttons.
    void SetToolWindows(TfrmKeysTool* keysTool, TfrmDownloader* downloader, TfrmFlashDownloader* flashTool);

    void Initialize() override;

    void Timer1Timer();
    void Timer2Timer();
    void ComportChanged(int Comport, int Baud);
    void BitBtn1Click();

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPaneWidgets
    {
        TMemoPane* memo = nullptr;
        TPaneControls* controls = nullptr;
    };

    void BuildLayout();
    QWidget* BuildTopBar();
    QWidget* BuildLeftColumn();
    QWidget* BuildRightColumn();
    QWidget* BuildPane(const QString& caption, const QString& captionName, TMemoPane* memo,
                       TPaneControls* controls);
    void BindPanes();
    void BindPane(int pane);
    void BindList();
    void BindPlots();
    void ApplyDataColors();
    void ShowDownloaderButton();
    void PortWaitingChanged();

    void LogOnChanged(int pane);
    void LogFileSelected(int pane);
    void ClearLogFile(int pane);
    void SendClick(int pane);
    void DirectClick(int pane);
    void ClearTxClick(int pane);
    void FlushPanes();
    void FlushList();

    TDeviceSession& m_session;
    QPointer<TfrmKeysTool> m_keysTool;
    QPointer<TfrmDownloader> m_downloader;
    QPointer<TfrmFlashDownloader> m_flashTool;

    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;

    // Top bar.
    QPushButton* m_btnComConnectA = nullptr;
    TPortComboBox* m_cbPortA = nullptr;
    QComboBox* m_cbBaudA = nullptr;
    QCheckBox* m_cbTime = nullptr;
    QLabel* m_pnStatA = nullptr;
    QPushButton* m_btnFlashDownloader = nullptr;
    QPushButton* m_btnDownloader = nullptr;
    QPushButton* m_btnKeysTool = nullptr;
    TComportBinding* m_comBinding = nullptr;

    // Left column: "Reboot", the panes (0 Monitor, 1 Terminal) and the Events pane.
    QPushButton* m_bitBtn1 = nullptr;
    std::array<TPaneWidgets, 2> m_panes;
    TMemoPane* m_edLog = nullptr;
    std::array<TPaneMirror*, 3> m_mirrors{};

    // Right column: "Clear", the value list and the plots.
    QPushButton* m_btnDbgClrA = nullptr;
    TKVListBox* m_list = nullptr;
    TPlotPanel* m_panel3 = nullptr;  // GNSS
    TPlotPanel* m_panel19 = nullptr; // scope
    TPlotPanel* m_panel18 = nullptr; // FFT

    QSet<int> m_changedItems;       // data indices of entries changed since the last tick
    bool m_allItemsChanged = false; // the list was cleared since the last tick
};
