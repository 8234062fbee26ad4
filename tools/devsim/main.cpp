// kv2907sim: a simulated KV2907-V4 on a pseudo-terminal, the test peer and demo backend of the
// tool's serial side. Written from the wire formats alone; it shares no protocol code with the
// tool, only the compiled-in defaults of the secrets.

#include "SimDevice.h"
#include "SimOptions.h"
#include "SimPty.h"
#include "SimReport.h"
#include "framework/Credentials.h"
#include "framework/HexBytes.h"
#include "framework/KvError.h"
#include "shared/KvDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket pair used as a self-pipe that carries signal numbers from the handler to the event
// loop. Index 1 is written, index 0 is read.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int sig)
{
    // Only write is called here, which is async-signal-safe. The event loop does the reporting,
    // and a signal whose write fails is lost.
    const char c = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

QByteArray KeysKey(const TSimOptions& options)
{
    // Without --cred, the compiled-in default, given as hex, is used.
    if (options.cred.isEmpty()) {
        QByteArray key;
        HexToBytes(QString::fromLatin1(KvDefaults::DeviceKeysKey), key);
        return key;
    }
    const TCredentials cred(options.cred);
    // A notice from the credentials file is shown but does not stop the run.
    if (!cred.Notice().isEmpty())
        ReportErr(cred.Notice());
    return cred.ReadKey128(Secrets::DeviceKeysKey);
}

QByteArray LinkKey(const TSimOptions& options)
{
    QByteArray key;
    // Takes the link key from the boot options first, then from the credentials file, then from
    // the compiled-in default.
    if (!options.boot.linkKey.isEmpty())
        HexToBytes(options.boot.linkKey, key);
    else if (!options.cred.isEmpty())
        key = TCredentials(options.cred).ReadKey128(Secrets::DeviceLinkKey);
    else
        HexToBytes(QString::fromLatin1(KvDefaults::DeviceLinkKey), key);
    return key;
}

QByteArray PlayBytes(const TSimOptions& options)
{
    if (options.play.isEmpty())
        return {};
    QFile file(options.play);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("cannot read %1: %2").arg(options.play, file.errorString()));
    return file.readAll();
}

QString Stats(const TSimDevice& device)
{
    return QStringLiteral("STATS sent=%1 dropped=%2 records=%3")
        .arg(device.Line().SentBytes())
        .arg(device.Line().DroppedBytes())
        .arg(device.RecordsSent());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    // Help is checked before parsing, so it works even alongside bad arguments.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        ReportOut(SimUsage() + SimBootUsage());
        return 0;
    }

    TSimOptions options;
    QByteArray keysKey, playBytes, linkKey;
    // A bad command line, or a failure reading the keys or the play file, exits with 2 after the
    // usage text. Later errors exit with 1.
    try {
        options = ParseSimOptions(args);
        keysKey = KeysKey(options);
        linkKey = LinkKey(options);
        playBytes = PlayBytes(options);
    } catch (const KvError& e) {
        ReportErr(QStringLiteral("kv2907sim: ") + e.message());
        ReportErr(SimUsage() + SimBootUsage());
        return 2;
    }

    try {
        TSimPty pty;
        if (!options.link.isEmpty())
            pty.MakeLink(options.link);
        // The device path is the first stdout line, before any report line.
        ReportOut(pty.DevicePath());

        // Created before the handlers are installed, so a handler never writes to an unopened
        // pipe.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
            RaiseError(QStringLiteral("socketpair failed"));
        struct sigaction sa
        {
        };
        sa.sa_handler = OnSignal;
        // SA_RESTART lets most interrupted system calls resume instead of failing with EINTR.
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &sa, nullptr);

        // The device reads and writes on the non-blocking master end.
        TSimDevice device(pty.MasterFd(), options, keysKey, playBytes, linkKey);
        device.SetHostOpen([&pty] { return pty.HostOpen(); });

        QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&] {
            char sig = 0;
            if (::read(g_signalPipe[0], &sig, 1) != 1)
                return;
            // Every handled signal prints STATS. Only SIGUSR1 keeps the simulator running, and the
            // others quit the loop.
            ReportErr(Stats(device));
            if (sig != SIGUSR1)
                app.quit();
        });
        QTimer pump;
        pump.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pump, &QTimer::timeout, [&] { device.Tick(); });
        // A precise 2 ms timer drives Tick, which pumps the line.
        pump.start(2);

        device.Start();
        const int code = app.exec();
        // Runs after the loop has ended. The device is destroyed before pty, whose destructor
        // removes the link.
        device.Finish();
        return code;
    } catch (const KvError& e) {
        ReportErr(QStringLiteral("kv2907sim: ") + e.message());
        return 1;
    }
}
