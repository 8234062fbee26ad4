#include "cli/CliCommand.h"
#include "framework/Clock.h"
#include "framework/KvError.h"
#include "framework/NumberText.h"
#include "serial/uKVUartX.h"

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace {

struct TCaptureArgs
{
    QString port;
    int baud = 0;
    double seconds = -1;
    QString out;
};

TCaptureArgs ParseArgs(const QStringList& args)
{
    TCaptureArgs a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--baud") && hasValue) {
            a.baud = StrToIntDefX(args.at(++i), 0);
            if (a.baud <= 0)
                throw TUsageError{QStringLiteral("--baud needs a positive rate")};
        } else if (arg == QLatin1String("--seconds") && hasValue) {
            bool ok = false;
            a.seconds = args.at(++i).toDouble(&ok);
            if (!ok || a.seconds <= 0 || a.seconds > 24 * 3600)
                throw TUsageError{QStringLiteral("--seconds needs a positive number of seconds")};
        } else if (arg == QLatin1String("--out") && hasValue) {
            a.out = args.at(++i);
        } else if (!arg.startsWith(QLatin1String("--")) && a.port.isEmpty()) {
            a.port = arg;
        } else {
            throw TUsageError{QStringLiteral("unexpected argument \"%1\"").arg(arg)};
        }
    }
    if (a.port.isEmpty() || a.baud == 0 || a.seconds < 0 || a.out.isEmpty())
        throw TUsageError{QStringLiteral("PORT, --baud, --seconds and --out are all needed")};
    return a;
}

} // namespace

// kv2907 capture PORT --baud N --seconds S --out FILE: every byte the port object reads from PORT
// ("Com" + n, or a device path) in S seconds, into FILE; prints the byte count.
int CmdCapture(const QStringList& args, const TCliIo& io)
{
    const TCaptureArgs a = ParseArgs(args);
    TComport port('A');
    static const QRegularExpression comName(QStringLiteral("^com(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comName.match(a.port);
    const bool opened = m.hasMatch() ? port.Connect(m.captured(1).toInt(), a.baud, 8, 'n')
                                     : port.ConnectDevice(a.port, a.baud, 8, 'n');
    if (!opened)
        RaiseError(QStringLiteral("Cannot open %1: absent, in use or not a serial port").arg(a.port));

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
