#pragma once

#include "app/DiagPlots.h"
#include "app/KeyBlockSource.h"
#include "app/LogPane.h"
#include "app/PaneText.h"
#include "app/RecordEvents.h"
#include "app/RecordParser.h"
#include "app/ValueList.h"
#include "app/ValueListCell.h"

#include <functional>
#include <optional>

class TComport;

// What the terminal window does with the serial line, without its widgets: the receive pump, the
// record parser and value list, the blobs and their plots, the Monitor, Terminal and Events
// panes with their logs, and what the window writes to the device. TForm22 binds its controls
// to this object and paints what it reports.
//
// Threads: everything runs on the window's thread; the serial port object and the bus are
// thread-safe on their own.
class TTerminalCore : private TRecordEvents
{
public:
    static constexpr int kMaxPaneLines = 120;
    static constexpr int kDesignPlotWidth = 241;
    static constexpr int kDesignPlotHeight = 117;

    // The device link's hold on the text side (the monitor thread provides both): while
    // ComActive() the link reads the port itself; RxByte sees every byte first and returns the
    // link's receive state, not 0 once the bootloader's banner is complete.
    struct TLinkGate
    {
        std::function<bool()> ComActive;
        std::function<int(uint8_t)> RxByte;
        // Bytes the link read but gave back as text when it fell back to text mode; they come
        // before the port's and have passed RxByte already.
        std::function<bool(uint8_t&)> TakeTextByte = {};
    };

    explicit TTerminalCore(TLogFileRec::TOpener logOpener = {});

    void SetPort(TComport* port) { m_port = port; }
    void SetKeySource(TKeyBlockSource* keys) { m_keys = keys; }
    void SetLinkGate(TLinkGate gate) { m_gate = std::move(gate); }

    // The window's initialisation: log times start now, the parser starts with an empty list, the
    // plot scales come from the settings and the window's bus queue (every module) is registered.
    void Initialize();
    int32_t MsgHan() const { return m_msgHan; }

    // Timer1: reads every byte the port holds while the link is in text mode and dispatches it,
    // then cuts the Monitor and Terminal panes back to kMaxPaneLines; then shows the bus records.
    void PollSerial();
    void DrainBus();

    // One received byte, as the receive pump hands it on.
    void ParseByte(uint8_t b) { m_parser.ParseByte(b); }
    const TRecordParser& Parser() const { return m_parser; }

    // The value list and its list control.
    const TValueList& Values() const { return m_values; }
    std::optional<TListCell> KVListBox1DrawField(int dataIndex, int column) const;
    void btnDbgClrClick();
    // Called after every stored or rejected entry and after Clear, with the number of entries.
    std::function<void(int count)> OnListChanged;

    void SendKeysForHWID(const QString& HWID);

    // The plots: HandleBlob redraws the plot of the blob's type at its current size.
    TDiagPlots& Plots() { return m_plots; }
    void HandleBlob(uint8_t type, uint16_t size, const QByteArray& data);
    void ResizePlot(TPlotKind kind, int width, int height); // the panel changed size: redraw
    std::function<void(TPlotKind kind, const TPlotDrawing& drawing)> OnPlotDrawn;

    // The panes: 0 Monitor, 1 Terminal; the Events pane.
    TLogPane& Pane(int pane) { return pane == 0 ? m_monitor : m_terminal; }
    TPaneText& Events() { return m_events; }
    void AddEvent(const QString& text, uint32_t color) { m_events.AddMemoLine(text, color); }
    bool TimeOn = true; // the "Time" check box

    // The pane's "Log On" button was clicked (or restored): logging state, marker, controls.
    TLogControls LogOnChanged(int pane, const QString& pickerFile, bool logOn);

    // Writes to the device: a pane's "Send" line, a key typed in direct mode, "Reboot".
    void SendLine(int pane, const QString& line);
    void SendKey(int pane, QChar key);
    void Reboot();

private:
    void ChannelChar(int pane, uint8_t ch) override;
    void EntryAccepted(const QString& name, const QString& value) override;
    void EntryRejected(int32_t errCount) override;
    void BlobAccepted(uint8_t type, uint16_t size, const QByteArray& data) override;

    void ListChanged();
    void Write(const QByteArray& bytes);
    struct TPlotSize
    {
        int width = kDesignPlotWidth;
        int height = kDesignPlotHeight;
    };
    TPlotSize& SizeOf(TPlotKind kind);

    TComport* m_port = nullptr;
    TKeyBlockSource* m_keys = nullptr;
    TLinkGate m_gate;
    int32_t m_msgHan = 0;

    TRecordParser m_parser{*this};
    TValueList m_values;
    TDiagPlots m_plots;
    TPlotSize m_plotSizes[3];
    TPaneText m_events;
    TLogPane m_monitor;
    TLogPane m_terminal;
};
