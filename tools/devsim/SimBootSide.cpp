/*
 * Plays the device's bootloader on the line, with each byte timed at the line's rate in
 * microseconds. Input passes host bytes through TSimHostFrames, and each complete frame goes to
 * Frame. Answers go out through SendFrame and Emit, which queue every output with the moment its
 * last byte would reach the host; Flush writes them when due. Tick flushes, waits briefly for the
 * host's answer, and then either runs the application (after --app-after, the boot wait, or too
 * many resends) or resends an unanswered frame. Restart clears the link state and emits the
 * banner, while the flash image and the one-shot error and reboot flags persist.
 */
#include "SimBootSide.h"

#include "SimReport.h"
#include "framework/KvError.h"
#include "framework/SaveRegularFile.h"

#include <algorithm>
#include <thread>

namespace {

// Command bytes: the first three arrive as the host's C, and the last three lead the device's
// payloads.
constexpr uint8_t kConnectAck = 0x10;
constexpr uint8_t kIdle = 0x11;
constexpr uint8_t kWriteApp = 0x13;
constexpr uint8_t kDevInfo = 0x81;
constexpr uint8_t kError = 0x82;
constexpr uint8_t kReady = 0x83;

constexpr char kBanner[] = "\r\n~KV2907-V4~\r\n";
constexpr int kMaxResends = 5;        // then the bootloader gives up on its host and runs the application
constexpr qint64 kSpinUs = 2500;      // output due this soon is waited for, not left to the next tick
constexpr qint64 kWaitInputUs = 1800; // an answer is waited for this long in a tick (ticks are 2 ms)
constexpr char kStrayByte = '\0';

// A ConnectAck must carry exactly these 27 bytes, 0x80 up to 0x9A. Any other content is answered
// with Error.
QByteArray ConnectAckData()
{
    QByteArray data(27, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(0x80 + i);
    return data;
}

// Upper-case and zero-padded, so 0x1FE00 gives "01FE00". Values wider than six digits are not cut.
QString Hex6(uint32_t addr)
{
    return QString::number(addr, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

} // namespace

// m_key is declared before m_rx, so it copies linkKey before m_rx's initializer moves it away. The
// hwid is padded with spaces, or cut, to exactly 16 bytes. The flash starts as all 0xFF.
TSimBootSide::TSimBootSide(TSimLine& line, const TSimBootOptions& options, QByteArray hwid,
                           QByteArray linkKey, std::function<void()> startApp)
    : m_line(line), m_options(options), m_hwid(hwid.leftJustified(16, ' ', true)), m_key(linkKey),
      m_startApp(std::move(startApp)), m_rx(std::move(linkKey)), m_flash(kFlashSize, '\xFF')
{
    m_clock.start();
}

// Truncates to whole microseconds. For example, at 11520 bytes a second, 16 bytes take 1388 µs.
qint64 TSimBootSide::WireUs(qsizetype bytes) const
{
    return bytes * 1000000 / m_line.BytesPerSecond();
}

void TSimBootSide::Start(qint64 /*nowMs*/)
{
    // What the text side still has on the line goes out first.
    m_txFreeUs = std::max(m_txFreeUs, NowUs() + WireUs(m_line.PendingBytes()));
    // Emit schedules the banner no earlier than m_txFreeUs, so it follows the text side's bytes.
    Restart(NowUs());
}

// Queued output is dropped, and m_txFreeUs is kept. m_errorDone, m_rebootDone, m_framesSent and
// m_flash are also kept, so --error-at and --reboot-at fire only once per run.
void TSimBootSide::Restart(qint64 atUs)
{
    m_out.clear();
    m_rx.Reset();
    m_state = TState::AwaitConnectAck;
    m_lastFrame.clear();
    m_lastFrameUs = -1;
    m_resends = 0;
    m_idlesInRow = 0;
    m_blocks = 0;
    m_appAtUs = -1;
    m_recent.clear();
    Emit(QByteArray(kBanner), atUs);
    // The boot wait in Tick counts from when the banner's last byte reaches the host.
    m_bannerUs = m_txFreeUs;
    ReportErr(QStringLiteral("BOOT banner"));
}

void TSimBootSide::Input(const QByteArray& bytes, qint64 /*nowMs*/)
{
    // Bytes cannot arrive before the previous input has finished. Each byte adds one byte time, so
    // a frame's time is that of its last byte.
    qint64 at = std::max(m_rxFreeUs, NowUs());
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        at += WireUs(1);
        // A 0x08 outside a frame goes to the parser as a possible sync byte, never into m_recent.
        // This means "|Res|" is only spotted between frames.
        if (!m_rx.InFrame() && b != 0x08) {
            // Outside frames only the reboot command means something.
            m_recent.append(c);
            if (m_recent.size() > 5)
                m_recent.remove(0, m_recent.size() - 5);
            if (m_recent == "|Res|") {
                ReportErr(QStringLiteral("RESTART"));
                // The rest of this chunk is still parsed, now against the fresh state.
                Restart(at);
            }
            continue;
        }
        if (const auto frame = m_rx.Feed(b)) {
            // Tick compares this time with m_lastFrameUs to tell whether the host has answered.
            m_lastHostFrameUs = at;
            Frame(*frame, at);
        }
    }
    m_rxFreeUs = at;
}

void TSimBootSide::Frame(const TSimHostFrames::TFrame& f, qint64 atUs)
{
    // A bad checksum gets Error but leaves m_resends as it is.
    if (!f.ok) {
        ReportErr(QStringLiteral("BOOT bad-frame"));
        SendFrame(QByteArray(1, static_cast<char>(kError)), atUs);
        return;
    }
    m_resends = 0;
    // ConnectAck is taken in either state. It answers DevInfo as 0x81, 0x00 and the 16-byte hwid,
    // which makes 18 bytes.
    if (f.C == kConnectAck) {
        if (f.data != ConnectAckData()) {
            ReportErr(QStringLiteral("BOOT bad-connectack"));
            SendFrame(QByteArray(1, static_cast<char>(kError)), atUs);
            return;
        }
        m_state = TState::Connected;
        ReportErr(QStringLiteral("BOOT connected"));
        SendFrame(QByteArray(1, static_cast<char>(kDevInfo)) + '\0' + m_hwid, atUs);
        return;
    }
    if (m_state != TState::Connected)
        return; // nothing but ConnectAck opens the link
    switch (f.C) {
    case kIdle:
        // The first Idle after any writes ends the download and saves the image.
        if (m_blocks > 0)
            DownloadEnded();
        // For example, with --app-after 3, the third Idle in a row gets no Ready. Clearing
        // m_lastFrameUs stops resends, and Tick then runs the application.
        if (m_options.appAfter > 0 && ++m_idlesInRow >= m_options.appAfter) {
            m_appAtUs = atUs;
            m_lastFrameUs = -1;
            return;
        }
        SendFrame(QByteArray(1, static_cast<char>(kReady)), atUs + kIdleAnswerMs * 1000);
        break;
    case kWriteApp:
        m_idlesInRow = 0;
        WriteApp(f.data, atUs);
        break;
    default:
        ReportErr(QStringLiteral("BOOT unknown %1").arg(f.C, 2, 16, QLatin1Char('0')));
        SendFrame(QByteArray(1, static_cast<char>(kError)), atUs);
        break;
    }
}

void TSimBootSide::WriteApp(const QByteArray& data, qint64 atUs)
{
    const QByteArray error(1, static_cast<char>(kError));
    const QByteArray ready(1, static_cast<char>(kReady));
    // A block is a 4-byte address plus 512 data bytes, 516 in all. Any other size gets Error, then
    // Ready.
    if (data.size() != 4 + kBlockSize) {
        ReportErr(QStringLiteral("BOOT bad-block size=%1").arg(data.size()));
        SendFrame(error, atUs);
        SendFrame(ready, atUs);
        return;
    }
    uint32_t addr = 0;
    // The address is little-endian: bytes 00 02 00 00 give 0x200.
    for (int i = 3; i >= 0; --i)
        addr = (addr << 8) | static_cast<uint8_t>(data[i]);
    if (m_options.rebootAt == addr && !m_rebootDone) {
        m_rebootDone = true;
        ReportErr(QStringLiteral("BOOT reboot ") + Hex6(addr));
        // Blocks already written are saved before the restart. The reboot block itself gets no
        // answer.
        if (m_blocks > 0)
            DownloadEnded();
        Restart(atUs);
        return;
    }
    // Addresses past the flash always get Error and Ready. Only the --error-at address sets
    // m_errorDone.
    if ((m_options.errorAt == addr && !m_errorDone) || addr >= static_cast<uint32_t>(kFlashSize)) {
        m_errorDone = m_errorDone || m_options.errorAt == addr;
        ReportErr(QStringLiteral("BOOT error ") + Hex6(addr));
        SendFrame(error, atUs);
        SendFrame(ready, atUs);
        return;
    }
    // A block at the end of the flash is cut. For example, at address 130400 only 160 bytes fit.
    const qsizetype n = std::min<qsizetype>(kBlockSize, kFlashSize - addr);
    m_flash.replace(addr, n, data.constData() + 4, n);
    ++m_blocks;
    ReportErr(QStringLiteral("BOOT write ") + Hex6(addr));
    SendFrame(ready, atUs);
}

void TSimBootSide::DownloadEnded()
{
    ReportErr(QStringLiteral("BOOT download-end blocks=%1").arg(m_blocks));
    m_blocks = 0;
    SaveImage();
}

void TSimBootSide::SendFrame(const QByteArray& payload, qint64 earliestUs)
{
    ++m_framesSent;
    // Every frame counts, resends included. With --corrupt-every 3, frames 3, 6, 9 and so on are
    // spoiled.
    const bool spoil = m_options.corruptEvery > 0 && m_framesSent % m_options.corruptEvery == 0;
    Emit(QByteArray(m_options.stray, kStrayByte) + SimDeviceFrame(payload, m_key, spoil), earliestUs);
    m_lastFrame = payload;
    // This also arms the resend, with the time the frame's last byte reaches the host.
    m_lastFrameUs = m_txFreeUs;
}

void TSimBootSide::Emit(const QByteArray& bytes, qint64 earliestUs)
{
    // Output is serialised on one transmit line. For example, with the line free at 5000 µs,
    // earliest 3000, and 20 bytes at 1000 bytes a second, the output is due at 25000.
    const qint64 start = std::max(m_txFreeUs, earliestUs);
    m_txFreeUs = start + WireUs(bytes.size());
    m_out.push_back(TOut{bytes, m_txFreeUs});
}

// Writes what is due, waiting for output due within a tick so it goes out on time.
void TSimBootSide::Flush()
{
    while (!m_out.empty()) {
        const qint64 wait = m_out.front().dueUs - NowUs();
        // Due times only grow, so stopping at the first output that is not yet due keeps the
        // order.
        if (wait > kSpinUs)
            return;
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
        m_line.SendNow(m_out.front().bytes);
        m_out.pop_front();
    }
}

void TSimBootSide::Tick(qint64 /*nowMs*/)
{
    Flush();
    // While the host's answer is due, wait for it here rather than until the next tick, so it is
    // taken when it arrives and the line's time is kept.
    const qint64 until = NowUs() + kWaitInputUs;
    // This runs only while nothing is queued and the last frame sent is still unanswered, for at
    // most about 1.8 ms. Flushing after each Input lets the answer leave in the same tick.
    while (m_out.empty() && m_lastFrameUs >= 0 && m_lastHostFrameUs < m_lastFrameUs) {
        const qint64 left = until - NowUs();
        if (left <= 0 || !m_line.WaitInput(left))
            break;
        Input(m_line.ReadInput(), 0);
        Flush();
    }
    // Nothing switches or resends while output is pending or a host frame is half received.
    if (!m_out.empty() || m_rx.InFrame())
        return;
    const qint64 now = NowUs();
    const auto runApp = [this] {
        ReportErr(QStringLiteral("BOOT app"));
        // The state is set back first, so a later "|Res|" returns to a bootloader that waits for
        // ConnectAck.
        m_state = TState::AwaitConnectAck;
        m_startApp();
    };
    if (m_appAtUs >= 0 && now >= m_appAtUs) {
        m_appAtUs = -1;
        runApp();
        return;
    }
    // This applies only when no frame has been sent since the restart. Zeroing m_bannerUs makes it
    // fire once per banner. With a 500 ms wait and the banner due at 1200000 µs, the application
    // runs after 1700000.
    if (m_state == TState::AwaitConnectAck && m_lastFrameUs < 0 && m_bannerUs > 0 &&
        now - m_bannerUs > m_options.bootWaitMs * 1000LL) {
        m_bannerUs = 0;
        runApp();
        return;
    }
    // A frame the host left unanswered (a spoiled one, say) is sent again.
    if (m_lastFrameUs >= 0 && m_lastHostFrameUs < m_lastFrameUs && now - m_lastFrameUs > kResendMs * 1000) {
        if (++m_resends > kMaxResends) {
            m_lastFrameUs = -1;
            runApp();
            return;
        }
        ReportErr(QStringLiteral("BOOT resend"));
        SendFrame(m_lastFrame, now);
    }
}

void TSimBootSide::UnitDone(const QString& /*report*/, bool /*record*/) {}

// Write failures are reported as "BOOT …" instead of thrown, so the exit path or the download goes
// on.
void TSimBootSide::SaveImage() const
{
    if (m_options.imageOut.isEmpty())
        return;
    try {
        SaveRegularFile(m_options.imageOut, m_flash, QStringLiteral("image"));
    } catch (const KvError& e) {
        ReportErr(QStringLiteral("BOOT ") + e.message());
    }
}
