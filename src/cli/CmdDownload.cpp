#include "app/DeviceSession.h"
#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/PortArg.h"
#include "cli/RebootSchedule.h"
#include "firmware/DownloadProgress.h"
#include "framework/Clock.h"
#include "framework/KvError.h"
#include "framework/MemoLineText.h"
#include "link/DownloadOutcome.h"
#include "link/LinkCodes.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"

#include <chrono>
#include <thread>

namespace {

struct TDownloadArgs
{
    QString portName;
    TPortArg port;
    QString file;
    int baud = 0;
    bool reboot = false;
    bool reconnect = false;
    qint64 timeoutMs = 0; // 0: from the rate
};

TDownloadArgs ParseArgs(const QStringList& args)
{
    const TCliArgs p(args, {{"--baud", "N"}, {"--timeout", "S"}, {"--reboot"}, {"--reconnect"}},
                     {"PORT", "FILE"}, 2);
    TDownloadArgs a;
    a.portName = p.At(0);
    a.port = ParsePortArg(a.portName);
    a.file = p.At(1);
    p.Require({"--baud"});
    a.baud = p.Integer("--baud", 0, 1, 100000000);
    a.reboot = p.Has("--reboot");
    a.reconnect = p.Has("--reconnect");
    a.timeoutMs = static_cast<qint64>(p.Number("--timeout", 0, 0.001, 1e6) * 1000);
    return a;
}

// Long enough for a whole image twice over at that rate, plus the device's start.
qint64 DefaultTimeoutMs(int baud)
{
    constexpr qint64 kImageWireBits = 255LL * (532 + 20) * 10;
    return 60000 + 2 * kImageWireBits * 1000 / baud;
}

// The terminal window's part: the text side is read through the link, whose banner detector sees
// every byte; the text itself is not needed here.
// True when any byte came.
bool PumpText(T2907V4monitor& mon)
{
    bool heard = false;
    uint8_t b = 0;
    while (mon.TakeTextByte(b))
        heard = true;
    return heard;
}

// Prints the link's lines as the Events pane shows them. True when one said the link (re)started;
// idleSent is set when one said Idle went to the device.
bool PrintLines(int32_t queue, const TCliIo& io, bool* idleSent = nullptr)
{
    bool linkStarted = false;
    TKVMessageRec mr;
    while (ReadMsg(queue, mr)) {
        io.PrintLine(MemoLineText(QStringLiteral("<< ") + mr.Msg + QStringLiteral(" >>")));
        linkStarted = linkStarted || (mr.Code == kMsgHwidSet && mr.Msg.isEmpty());
        if (idleSent && mr.Msg == QStringLiteral("Tx: ") + HostCodeName(kCmdIdle))
            *idleSent = true;
    }
    return linkStarted;
}

// The download's progress on one line of stderr, rewritten in place, when stderr is a terminal.
class TProgressLine
{
public:
    explicit TProgressLine(QIODevice* err) : m_err(err), m_on(IsTerminal(err)) {}
    ~TProgressLine()
    {
        if (m_on && !m_shown.isEmpty())
            m_err->write("\n");
    }
    bool On() const { return m_on; }
    void Show(const QString& text)
    {
        if (!m_on || text == m_shown)
            return;
        m_shown = text;
        m_err->write(("\r" + text + "\x1b[K").toUtf8());
    }

private:
    QIODevice* m_err;
    const bool m_on;
    QString m_shown;
};

} // namespace

// kv2907 download PORT FILE --baud N [--reboot] [--reconnect] [--timeout S]: a firmware download
// through the monitor thread, as the downloader window makes it. --reboot sends the device's reboot
// command once the line has settled, and once more when no banner follows (see TRebootSchedule).
// The file is requested each time the link starts (a banner drops a running download, so a device
// that restarts gets the file again). With --reconnect a device that goes away is waited for (the
// same device at its port, within the time-out) instead of ending the download.
// Exit 0 once the device has answered the last block with Ready, and the last line says how many
// Error answers the device gave and how many malformed lines the file held; 1 when either is
// not 0, when the file gives nothing to send, when the link fails it (the pool's error), on a
// time-out, or when the port is lost.
int CmdDownload(const QStringList& args, const TCliIo& io)
{
    const TDownloadArgs a = ParseArgs(args);
    const int32_t queue = NewMsgBuffer(QString(QLatin1Char(T2907V4monitor::kModuleId)));
    // The port object without controls (nothing restored, nothing stored) and the monitor on it;
    // the session stops the monitor before it lets the port go.
    TDeviceSession::TOptions options;
    options.PortId = 'C';
    options.Controls = TComportControls{};
    TDeviceSession session(options);
    session.Start();
    TComport& com = *session.Port();
    T2907V4monitor* const mon = session.Monitor();
    com.SetReconnect(a.reconnect);
    if (!OpenPortArg(com, a.port, a.baud))
        RaiseError(com.OpenError());
    QString failure;
    TDownloadOutcome outcome;
    TDownloadProgress progress([] { return Clock::tickMs(); });
    TProgressLine progressLine(io.err);
    try {
        mon->SetActive(true);
        TRebootSchedule reboot(Clock::tickMs());
        bool waiting = false;
        const qint64 deadline = Clock::tickMs() + (a.timeoutMs > 0 ? a.timeoutMs : DefaultTimeoutMs(a.baud));
        for (;;) {
            if (PumpText(*mon))
                reboot.Heard(Clock::tickMs());
            if (PrintLines(queue, io)) {
                reboot.BannerSeen();
                mon->DownloadFile(a.file);
            }
            if (a.reboot && !mon->ComActive() && reboot.Due(Clock::tickMs()))
                com.Write(QByteArrayLiteral("|Res|"));
            outcome = mon->DownloadOutcome();
            progress.Take(outcome);
            if (progressLine.On())
                progressLine.Show(progress.Text());
            const TDownloadStatus status = outcome.Status;
            if (status == TDownloadStatus::Finished) {
                // The device's last Ready is answered with Idle, after the link's pause, before the
                // port goes: the device then knows the download is over.
                const qint64 idleDeadline = Clock::tickMs() + T2907V4monitor::kIdleDelayMs + 5000;
                bool idleSent = false;
                while (!idleSent && com.ComPortIsOpen() && Clock::tickMs() < idleDeadline) {
                    PumpText(*mon);
                    PrintLines(queue, io, &idleSent);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                break;
            }
            if (DownloadEnded(outcome)) { // given up; a finish was taken above
                failure = DownloadFailureText(outcome, a.file);
                if (status == TDownloadStatus::LoadFailed) // here the reason is told as well
                    failure += QStringLiteral(": ") + outcome.Error;
                break;
            }
            if (com.Waiting() != waiting) {
                waiting = !waiting;
                io.Error(waiting
                             ? QStringLiteral("kv2907 download: %1 went away; waiting for it").arg(a.portName)
                             : QStringLiteral("kv2907 download: %1 is back").arg(a.portName));
            }
            if (!com.ComPortIsOpen() && !waiting) {
                failure = QStringLiteral("lost the port %1").arg(a.portName);
                break;
            }
            if (Clock::tickMs() > deadline) {
                failure = QStringLiteral("time-out");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const KvError& e) {
        failure = e.message();
    }
    session.ReleasePort();
    PrintLines(queue, io);
    if (!failure.isEmpty())
        RaiseError(failure);
    const QString closing = DownloadOutcomeText(outcome);
    if (!DownloadWentWhole(outcome)) // Error answers, malformed lines or data skipped
        RaiseError(closing);
    io.PrintLine(closing);
    return kExitOk;
}
