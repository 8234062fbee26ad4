#pragma once

#include "app/DiagPlots.h"
#include "app/KeyBlockSource.h"
#include "app/LogPane.h"
#include "app/PaneText.h"
#include "app/RecordEvents.h"
#include "app/RecordParser.h"
#include "app/ValueList.h"
#include "app/ValueListCell.h"

#include <QObject>
#include <functional>
#include <optional>

class T2907V4monitor;
class TComport;

// What the terminal window does with the serial line, without its widgets: the receive pump, the
// record parser and value list, the blobs and their plots, the Monitor, Terminal and Events
// panes with their logs, and what the window writes to the device. TForm22 binds its controls
// to this object and paints what it reports.
//
// Binding: what changes without the window asking (the value list, a plot) is told by signals;
// the "Time" check box is a property.
//
// Threads: everything runs on the window's thread; the serial port object and the bus are
// thread-safe on their own.
class TTerminalCore : public QObject, private TRecordEvents
{
    Q_OBJECT
    Q_PROPERTY(bool timeOn READ TimeOn WRITE SetTimeOn NOTIFY timeOnChanged)

public:
    static constexpr int kMaxPaneLines = 120;
    static constexpr int kDesignPlotWidth = 241;
    static constexpr int kDesignPlotHeight = 117;

    explicit TTerminalCore(TLogFileRec::TOpener logOpener = {}, QObject* parent = nullptr);

    void SetPort(TComport* port) { m_port = port; }
    void SetKeySource(TKeyBlockSource* keys) { m_keys = keys; }
    // The device link that shares the port (nullptr: none); while it is set the receive pump
    // reads the text side through it (T2907V4monitor::TakeTextByte).
    void SetLink(T2907V4monitor* link) { m_link = link; }

    // The window's initialisation: log times start now, the parser starts with an empty list, the
    // plot scales come from the settings and the window's bus queue (every module) is registered.
    void Initialize();
    int32_t MsgHan() const { return m_msgHan; }

    // Timer1: reads every byte the port holds while the link is in text mode and dispatches it,
    // then cuts the Monitor and Terminal panes back to kMaxPaneLines and redraws the plots whose
    // blobs came (FlushPlots); then shows the bus records.
    void PollSerial();
    void DrainBus();

    // One received byte, as the receive pump hands it on.
    void ParseByte(uint8_t b) { m_parser.ParseByte(b); }
    const TRecordParser& Parser() const { return m_parser; }

    // The value list and its list control.
    const TValueList& Values() const { return m_values; }
    std::optional<TListCell> KVListBox1DrawField(int dataIndex, int column) const;
    void btnDbgClrClick();

    void SendKeysForHWID(const QString& HWID);

    // The plots: HandleBlob stores the blob and marks the plot of its type for a redraw;
    // FlushPlots redraws each marked plot once at its current size. A device sends hundreds of
    // blobs a second, so one receive pump draws a plot at most once, from its latest data.
    TDiagPlots& Plots() { return m_plots; }
    void HandleBlob(uint8_t type, uint16_t size, const QByteArray& data);
    void FlushPlots();
    void ResizePlot(TPlotKind kind, int width, int height); // the panel changed size: redraw

    // The panes: 0 Monitor, 1 Terminal; the Events pane.
    TLogPane& Pane(int pane) { return pane == 0 ? m_monitor : m_terminal; }
    TPaneText& Events() { return m_events; }
    void AddEvent(const QString& text, uint32_t color) { m_events.AddMemoLine(text, color); }
    // The "Time" check box: pane lines get their time stamp.
    bool TimeOn() const { return m_timeOn; }
    void SetTimeOn(bool on);

    // The pane's "Log On" button was clicked (or restored): logging state, marker, controls.
    TLogControls LogOnChanged(int pane, const QString& pickerFile, bool logOn);

    // Writes to the device: a pane's "Send" line, a key typed in direct mode, "Reboot".
    void SendLine(int pane, const QString& line);
    void SendKey(int pane, QChar key);
    void Reboot();

signals:
    // After every stored or rejected entry and after Clear: the data index of the entry stored,
    // or -1 when every entry changed (Clear).
    void valueChanged(int dataIndex);
    // A plot was drawn again (new blob or new size).
    void plotDrawn(TPlotKind kind, const TPlotDrawing& drawing);
    void timeOnChanged();

private:
    void ChannelChar(int pane, uint8_t ch) override;
    void EntryAccepted(const QString& name, const QString& value) override;
    void EntryRejected(int32_t errCount) override;
    void BlobAccepted(uint8_t type, uint16_t size, const QByteArray& data) override;

    void ListChanged(int dataIndex);
    void Write(const QByteArray& bytes);
    struct TPlotSize
    {
        int width = kDesignPlotWidth;
        int height = kDesignPlotHeight;
    };
    TPlotSize& SizeOf(TPlotKind kind);
    bool& DueOf(TPlotKind kind);

    TComport* m_port = nullptr;
    TKeyBlockSource* m_keys = nullptr;
    T2907V4monitor* m_link = nullptr;
    int32_t m_msgHan = 0;
    bool m_timeOn = true;

    TRecordParser m_parser{*this};
    TValueList m_values;
    TDiagPlots m_plots;
    TPlotSize m_plotSizes[3];
    bool m_plotDue[3] = {}; // a blob came since the last redraw (FFT, scope, GNSS)
    TPaneText m_events;
    TLogPane m_monitor;
    TLogPane m_terminal;
};
