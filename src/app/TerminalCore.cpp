/*
 * Runs the terminal window's data side. PollSerial pumps bytes from the link's text side, or from
 * the port, into the record parser, whose callbacks fill the panes, the value list and the plot
 * store. List changes and drawn plots go out as signals. A blob only marks its plot as due, and
 * FlushPlots draws each due plot once per pump. Writes reach the device only through the port.
 */
#include "app/TerminalCore.h"

#include "app/PaneSend.h"
#include "bus/uKVMessages.h"
#include "framework/Clock.h"
#include "framework/Colors.h"
#include "framework/KvError.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"

namespace {

const QString kCSErr = QStringLiteral("CSErr");
const QString kHwidName = QStringLiteral("HWID_");

} // namespace

TTerminalCore::TTerminalCore(TLogFileRec::TOpener logOpener, QObject* parent)
    : QObject(parent),
      m_monitor([this](const QString& text, uint32_t color) { AddEvent(text, color); }, logOpener),
      m_terminal([this](const QString& text, uint32_t color) { AddEvent(text, color); }, logOpener)
{
}

void TTerminalCore::Initialize()
{
    m_monitor.log.Start();
    m_terminal.log.Start();
    m_msgHan = NewMsgBuffer(QString());
    m_values.Clear();
    m_parser.Reset();
    m_plots.LoadScales();
}

void TTerminalCore::PollSerial()
{
    uint8_t b = 0;
    // While a link is set, the port is never read here; without one, reading stops at the first
    // Read that fails.
    while (m_link ? m_link->TakeTextByte(b) : (m_port && m_port->Read(b)))
        m_parser.ParseByte(b);
    // Panes are trimmed only after the whole batch, so a burst may exceed kMaxPaneLines until this
    // point.
    m_monitor.text.TrimTo(kMaxPaneLines);
    m_terminal.text.TrimTo(kMaxPaneLines);
    FlushPlots();
}

void TTerminalCore::SetTimeOn(bool on)
{
    if (on == m_timeOn)
        return;
    m_timeOn = on;
    emit timeOnChanged();
}

void TTerminalCore::DrainBus()
{
    TKVMessageRec mr;
    while (ReadMsg(m_msgHan, mr))
        AddEvent(QStringLiteral("<< ") + mr.Msg + QStringLiteral(" >>"), mr.Color);
}

std::optional<TListCell> TTerminalCore::KVListBox1DrawField(int dataIndex, int column) const
{
    return ValueListCell(m_values, dataIndex, column, Clock::currentDateTime());
}

void TTerminalCore::btnDbgClrClick()
{
    m_values.Clear();
    ListChanged(-1);
}

void TTerminalCore::ListChanged(int dataIndex)
{
    emit valueChanged(dataIndex);
}

void TTerminalCore::ChannelChar(int pane, uint8_t ch)
{
    Pane(pane).PaneChar(ch, m_timeOn);
}

void TTerminalCore::EntryAccepted(const QString& name, const QString& value)
{
    // The entry is stored first, so an HWID_ value shows in the list even when its key send
    // throws; the error goes to Events and the change notice still follows.
    const int index = m_values.SetValue(name, value, Clock::currentDateTime());
    try {
        if (name == kHwidName)
            SendKeysForHWID(value);
    } catch (const KvError& e) {
        AddEvent(QStringLiteral(" Error: ") + e.message(), clRed);
    } catch (const std::exception& e) {
        AddEvent(QStringLiteral(" Error: ") + QString::fromLocal8Bit(e.what()), clRed);
    }
    ListChanged(index);
}

void TTerminalCore::EntryRejected(int32_t errCount)
{
    ListChanged(m_values.SetValue(kCSErr, QString::number(errCount), Clock::currentDateTime()));
}

void TTerminalCore::SendKeysForHWID(const QString& HWID)
{
    QByteArray buf;
    if (!m_keys || !m_keys->GetNorvKeys_(HWID, buf))
        return;
    PostMsg(kModWindows, kMsgInfo, QStringLiteral("Sending keys for HWID = ") + HWID, clGreen);
    QByteArray out;
    // The frame is 0x01, a length byte, then the key block; only the low byte of the size is sent,
    // e.g. a 300-byte block gives 44 (300 & 0xFF).
    out.append('\x01');
    out.append(static_cast<char>(buf.size() & 0xFF));
    out.append(buf);
    Write(out);
}

void TTerminalCore::BlobAccepted(uint8_t type, uint16_t size, const QByteArray& data)
{
    HandleBlob(type, size, data);
}

void TTerminalCore::HandleBlob(uint8_t type, uint16_t size, const QByteArray& data)
{
    const TPlotKind kind = m_plots.HandleBlob(type, data);
    if (kind == TPlotKind::None) {
        PostMsg(kModWindows, kMsgError, UnknownBlobText(type, size), clRed);
        return;
    }
    // The plot is drawn later by FlushPlots, once, however many blobs came before it.
    DueOf(kind) = true;
}

void TTerminalCore::FlushPlots()
{
    for (TPlotKind kind : {TPlotKind::FFT, TPlotKind::Scope, TPlotKind::GNSS}) {
        if (!DueOf(kind))
            continue;
        // Uses the size last given to ResizePlot; at start this is the design size, 241 x 117.
        const TPlotSize& s = SizeOf(kind);
        ResizePlot(kind, s.width, s.height);
    }
}

void TTerminalCore::ResizePlot(TPlotKind kind, int width, int height)
{
    if (kind == TPlotKind::None)
        return;
    SizeOf(kind) = TPlotSize{width, height};
    DueOf(kind) = false;
    const TPlotDrawing drawing = m_plots.Draw(kind, width, height);
    emit plotDrawn(kind, drawing);
}

namespace {

int PlotSlot(TPlotKind kind)
{
    // The slots in m_plotSizes and m_plotDue are FFT 0, Scope 1 and GNSS 2; None also maps to 0,
    // but HandleBlob and ResizePlot return before indexing for it.
    switch (kind) {
    case TPlotKind::Scope:
        return 1;
    case TPlotKind::GNSS:
        return 2;
    default:
        return 0;
    }
}

} // namespace

TTerminalCore::TPlotSize& TTerminalCore::SizeOf(TPlotKind kind)
{
    return m_plotSizes[PlotSlot(kind)];
}

bool& TTerminalCore::DueOf(TPlotKind kind)
{
    return m_plotDue[PlotSlot(kind)];
}

TLogControls TTerminalCore::LogOnChanged(int pane, const QString& pickerFile, bool logOn)
{
    TLogPane& p = Pane(pane);
    p.LogOn = logOn;
    return p.log.LogOnChanged(pickerFile, logOn);
}

void TTerminalCore::SendLine(int pane, const QString& line)
{
    Write(PaneSendBytes(pane, line));
}

void TTerminalCore::SendKey(int pane, QChar key)
{
    Write(PaneKeyByte(pane, key));
}

void TTerminalCore::Reboot()
{
    Write(QByteArrayLiteral("|Res|"));
}

void TTerminalCore::Write(const QByteArray& bytes)
{
    // With no port the bytes are dropped; nothing is written through the link.
    if (m_port)
        m_port->Write(bytes);
}
