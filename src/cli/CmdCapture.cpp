#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/PortArg.h"
#include "framework/Clock.h"
#include "framework/KvError.h"
#include "serial/RxWait.h"
#include "serial/uKVUartX.h"

#include <QFile>

namespace {

struct TCaptureArgs
{
    QString portName;
    TPortArg port;
    int baud = 0;
    double seconds = 0;
    QString out;
    bool reconnect = false;
};

TCaptureArgs ParseArgs(const QStringList& args)
{
    const TCliArgs p(args, {{"--baud", "N"}, {"--seconds", "S"}, {"--out", "FILE"}, {"--reconnect"}},
                     {"PORT"}, 1);
    p.Require({"--baud", "--seconds", "--out"});
    TCaptureArgs a;
    a.portName = p.At(0);
    a.port = ParsePortArg(a.portName);
    a.baud = p.Integer("--baud", 0, 1, 100000000);
    a.seconds = p.Number("--seconds", 0, 0.001, 24 * 3600);
    a.out = p.Value("--out");
    a.reconnect = p.Has("--reconnect");
    return a;
}

} // namespace

// kv2907 capture PORT --baud N --seconds S --out FILE [--reconnect]: every byte the port object
// reads from PORT ("Com" + n, or a device path) in S seconds, into FILE; prints the byte count.
// A device that goes away ends the capture with exit 1, keeping what came; with --reconnect the
// capture waits for the same device instead and goes on when it is back.
int CmdCapture(const QStringList& args, const TCliIo& io)
{
    const TCaptureArgs a = ParseArgs(args);
    TComport port('A');
    port.SetReconnect(a.reconnect);
    TRxWait wake(port);
    if (!OpenPortArg(port, a.port, a.baud))
        RaiseError(port.OpenError());

    QFile out(a.out);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseError(QStringLiteral("Cannot write %1: %2").arg(a.out, out.errorString()));
    const qint64 deadline = Clock::tickMs() + static_cast<qint64>(a.seconds * 1000);
    qint64 count = 0;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    bool waiting = false;
    bool lost = false;
    for (;;) {
        wake.Arm();
        qint64 n;
        while ((n = port.ReadBlock(chunk.data(), chunk.size())) > 0) {
            if (out.write(chunk.constData(), n) != n)
                RaiseError(QStringLiteral("Cannot write %1: %2").arg(a.out, out.errorString()));
            count += n;
        }
        if (port.Waiting() != waiting) {
            waiting = !waiting;
            io.Error(waiting ? QStringLiteral("kv2907 capture: %1 went away after %2 bytes; waiting for it")
                                   .arg(a.portName)
                                   .arg(count)
                             : QStringLiteral("kv2907 capture: %1 is back").arg(a.portName));
        }
        if (!port.ComPortIsOpen() && !port.Waiting()) {
            lost = true;
            break;
        }
        const qint64 left = deadline - Clock::tickMs();
        if (left <= 0)
            break;
        wake.Wait(left);
    }
    if (!out.flush())
        RaiseError(QStringLiteral("Cannot write %1: %2").arg(a.out, out.errorString()));
    port.Disconnect();
    io.PrintLine(QString::number(count));
    if (lost)
        RaiseError(QStringLiteral("%1 went away after %2 bytes; they are kept in %3")
                       .arg(a.portName)
                       .arg(count)
                       .arg(a.out));
    return kExitOk;
}
