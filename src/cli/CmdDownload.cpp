#include "app/DeviceSession.h"
#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/PortArg.h"
#include "framework/Clock.h"
#include "framework/KvError.h"
#include "framework/MemoLineText.h"
#include "link/DownloadOutcome.h"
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
    qint64 timeoutMs = 0; // 0: from the rate
};

TDownloadArgs ParseArgs(const QStringList& args)
{
    const TCliArgs p(args, {{"--baud", "N"}, {"--timeout", "S"}, {"--reboot"}}, {"PORT", "FILE"}, 2);
    TDownloadArgs a;
    a.portName = p.At(0);
    a.port = ParsePortArg(a.portName);
    a.file = p.At(1);
    p.Require({"--baud"});
    a.baud = p.Integer("--baud", 0, 1, 100000000);
    a.reboot = p.Has("--reboot");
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
void PumpText(T2907V4monitor& mon)
{
    uint8_t b = 0;
    while (mon.TakeTextByte(b)) {
    }
}

// Prints the link's lines as the Events pane shows them. True when one said the link (re)started.
bool PrintLines(int32_t queue, const TCliIo& io)
{
    bool linkStarted = false;
    TKVMessageRec mr;
    while (ReadMsg(queue, mr)) {
        io.PrintLine(MemoLineText(QStringLiteral("<< ") + mr.Msg + QStringLiteral(" >>")));
        linkStarted = linkStarted || (mr.Code == kMsgHwidSet && mr.Msg.isEmpty());
    }
    return linkStarted;
}

} // namespace

// kv2907 download PORT FILE --baud N [--reboot] [--timeout S]: a firmware download through the
// monitor thread, as the downloader window makes it. The file is requested each time the link
// starts (a banner drops a running download, so a device that restarts gets the file again).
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
    if (!OpenPortArg(com, a.port, a.baud))
        RaiseError(QStringLiteral("cannot open %1").arg(a.portName));
    QString failure;
    TDownloadOutcome outcome;
    try {
        mon->SetActive(true);
        if (a.reboot)
            com.Write(QByteArrayLiteral("|Res|"));
        const qint64 deadline = Clock::tickMs() + (a.timeoutMs > 0 ? a.timeoutMs : DefaultTimeoutMs(a.baud));
        for (;;) {
            PumpText(*mon);
            if (PrintLines(queue, io))
                mon->DownloadFile(a.file);
            outcome = mon->DownloadOutcome();
            const TDownloadStatus status = outcome.Status;
            if (status == TDownloadStatus::Finished)
                break;
            if (status == TDownloadStatus::Failed) {
                failure = outcome.Error;
                break;
            }
            if (status == TDownloadStatus::LoadFailed) {
                failure = QStringLiteral("cannot load %1").arg(a.file);
                break;
            }
            if (status == TDownloadStatus::NothingToSend) {
                failure = QStringLiteral("%1 holds nothing to send").arg(a.file);
                break;
            }
            if (!com.ComPortIsOpen()) {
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
    if (outcome.DeviceErrors != 0 || outcome.LoaderErrors != 0)
        RaiseError(closing);
    io.PrintLine(closing);
    return kExitOk;
}
