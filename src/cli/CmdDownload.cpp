#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "cli/CliCommand.h"
#include "framework/Clock.h"
#include "framework/KvError.h"
#include "framework/MemoLineText.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"

#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace {

struct TDownloadArgs
{
    QString port;
    QString file;
    int baud = 0;
    bool reboot = false;
    qint64 timeoutMs = 0; // 0: from the rate
};

QString OptionValue(const QStringList& args, qsizetype& i)
{
    if (i + 1 >= args.size())
        throw TUsageError{args.at(i) + QStringLiteral(" needs a value")};
    return args.at(++i);
}

TDownloadArgs ParseArgs(const QStringList& args)
{
    TDownloadArgs a;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--baud")) {
            bool ok = false;
            a.baud = OptionValue(args, i).toInt(&ok);
            if (!ok || a.baud <= 0)
                throw TUsageError{QStringLiteral("--baud needs a rate in bits per second")};
        } else if (arg == QLatin1String("--timeout")) {
            bool ok = false;
            const double s = OptionValue(args, i).toDouble(&ok);
            if (!ok || s <= 0 || s > 1e6)
                throw TUsageError{QStringLiteral("--timeout needs a number of seconds")};
            a.timeoutMs = static_cast<qint64>(s * 1000);
        } else if (arg == QLatin1String("--reboot")) {
            a.reboot = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw TUsageError{QStringLiteral("unknown option \"%1\"").arg(arg)};
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 2)
        throw TUsageError{QStringLiteral("PORT and FILE are needed")};
    if (a.baud == 0)
        throw TUsageError{QStringLiteral("--baud is needed")};
    a.port = positional.at(0);
    a.file = positional.at(1);
    return a;
}

// A device path, or a port number as "COM3", "Com3" or "3".
bool OpenPort(TComport& com, const QString& port, int baud)
{
    if (port.contains(QLatin1Char('/')))
        return com.ConnectDevice(port, baud, 8, 'N');
    static const QRegularExpression number(QStringLiteral("^(?:com)?([0-9]+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(port);
    if (!m.hasMatch())
        throw TUsageError{QStringLiteral("PORT is a device path or a port as COM<n>, not \"%1\"").arg(port)};
    return com.Connect(m.captured(1).toInt(), baud, 8, 'N');
}

// Long enough for a whole image twice over at that rate, plus the device's start.
qint64 DefaultTimeoutMs(int baud)
{
    constexpr qint64 kImageWireBits = 255LL * (532 + 20) * 10;
    return 60000 + 2 * kImageWireBits * 1000 / baud;
}

// The terminal window's part: while the link is in text mode, every byte goes to the link's
// banner detector first; the text itself is not needed here.
void PumpText(T2907V4monitor& mon, TComport& com)
{
    uint8_t b = 0;
    while (!mon.ComActive()) {
        if (mon.TakeTextByte(b))
            continue;
        if (!com.Read(b))
            return;
        mon.RxByte(b);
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
// Exit 0 once the device has answered the last block with Ready; 1 when the file gives nothing
// to send, on a time-out, or when the port is lost.
int CmdDownload(const QStringList& args, const TCliIo& io)
{
    const TDownloadArgs a = ParseArgs(args);
    TComport com('C');
    if (!OpenPort(com, a.port, a.baud))
        RaiseError(QStringLiteral("cannot open %1").arg(a.port));

    const int32_t queue = NewMsgBuffer(QString(QLatin1Char(T2907V4monitor::kModuleId)));
    TKVThreadPtr<T2907V4monitor> mon = MakeKVThread<T2907V4monitor>(&com);
    QString failure;
    try {
        mon->SetActive(true);
        if (a.reboot)
            com.Write(QByteArrayLiteral("|Res|"));
        const qint64 deadline = Clock::tickMs() + (a.timeoutMs > 0 ? a.timeoutMs : DefaultTimeoutMs(a.baud));
        for (;;) {
            PumpText(*mon, com);
            if (PrintLines(queue, io))
                mon->DownloadFile(a.file);
            const TDownloadStatus status = mon->DownloadStatus();
            if (status == TDownloadStatus::Finished)
                break;
            if (status == TDownloadStatus::LoadFailed) {
                failure = QStringLiteral("cannot load %1").arg(a.file);
                break;
            }
            if (status == TDownloadStatus::NothingToSend) {
                failure = QStringLiteral("%1 holds nothing to send").arg(a.file);
                break;
            }
            if (!com.ComPortIsOpen()) {
                failure = QStringLiteral("lost the port %1").arg(a.port);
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
    mon.reset();
    PrintLines(queue, io);
    com.Disconnect();
    if (!failure.isEmpty())
        RaiseError(failure);
    return kExitOk;
}
