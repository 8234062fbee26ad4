#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/PortArg.h"
#include "framework/Clock.h"
#include "framework/KvError.h"
#include "serial/uKVUartX.h"

#include <QFile>
#include <chrono>
#include <thread>

namespace {

struct TCaptureArgs
{
    QString portName;
    TPortArg port;
    int baud = 0;
    double seconds = 0;
    QString out;
};

TCaptureArgs ParseArgs(const QStringList& args)
{
    const TCliArgs p(args, {{"--baud", "N"}, {"--seconds", "S"}, {"--out", "FILE"}}, {"PORT"}, 1);
    p.Require({"--baud", "--seconds", "--out"});
    TCaptureArgs a;
    a.portName = p.At(0);
    a.port = ParsePortArg(a.portName);
    a.baud = p.Integer("--baud", 0, 1, 100000000);
    a.seconds = p.Number("--seconds", 0, 0.001, 24 * 3600);
    a.out = p.Value("--out");
    return a;
}

} // namespace

// kv2907 capture PORT --baud N --seconds S --out FILE: every byte the port object reads from PORT
// ("Com" + n, or a device path) in S seconds, into FILE; prints the byte count.
int CmdCapture(const QStringList& args, const TCliIo& io)
{
    const TCaptureArgs a = ParseArgs(args);
    TComport port('A');
    const bool opened = OpenPortArg(port, a.port, a.baud);
    if (!opened)
        RaiseError(QStringLiteral("Cannot open %1: absent, in use or not a serial port").arg(a.portName));

    QFile out(a.out);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseError(QStringLiteral("Cannot write %1: %2").arg(a.out, out.errorString()));
    const qint64 start = Clock::tickMs();
    const auto limitMs = static_cast<qint64>(a.seconds * 1000);
    qint64 count = 0;
    QByteArray chunk;
    uint8_t b;
    // Stops early when the device goes away; what came until then is kept.
    while (Clock::tickMs() - start < limitMs && port.ComPortIsOpen()) {
        while (chunk.size() < 65536 && port.Read(b))
            chunk.append(static_cast<char>(b));
        if (chunk.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (out.write(chunk) != chunk.size())
            RaiseError(QStringLiteral("Cannot write %1: %2").arg(a.out, out.errorString()));
        count += chunk.size();
        chunk.clear();
    }
    if (!out.flush())
        RaiseError(QStringLiteral("Cannot write %1: %2").arg(a.out, out.errorString()));
    port.Disconnect();
    io.PrintLine(QString::number(count));
    return kExitOk;
}
