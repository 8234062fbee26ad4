// CPU of an idle, shown firmware downloader: the window with a folder of firmware files, its
// monitor thread active on a port with no device, nothing changing, over 20 s (or the seconds
// given as the first argument). Goal: under 0.1 s of CPU. The reference, measured in the same
// run, lists the same folder every 2 ms as a timer-driven rescan would; the ratio says how much
// the watcher with its slow poll saves.
#include "firmware/FirmwareFolder.h"
#include "firmware/fDownloader.h"
#include "framework/ProgramPath.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"
#include "widgets/MapCombobox.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kFiles = 20;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop for ms milliseconds; the CPU the process used meanwhile.
double CpuWhileRunning(int ms)
{
    const double before = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return CpuSeconds() - before;
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QStringLiteral("?");
}

// False when a file cannot be written (the figures would mean nothing).
bool WriteFolder(const QString& folder)
{
    for (int i = 0; i < kFiles; ++i) {
        QFile file(QStringLiteral("%1/fw%2.ehx").arg(folder).arg(i));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(file.errorString()));
            return false;
        }
        file.write(QStringLiteral("F 1.%1\r\nH KV2907-V4\r\nS build %1\r\n|long text\r\n").arg(i).toLatin1());
        for (int r = 0; r < 256; ++r)
            file.write(":10000000000102030405060708090A0B0C0D0E0F78\r\n");
        file.write(":00000001FF\r\n");
        if (!file.flush()) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(file.errorString()));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 20.0;
    const int ms = int(seconds * 1000);

    QTemporaryDir dir;
    SetProgramPath(dir.filePath(QStringLiteral("kv2907tool")));
    const QString folder = dir.filePath(QStringLiteral("firmware"));
    if (!QDir().mkpath(folder) || !WriteFolder(folder))
        return 1;

    // The shown window over the folder, with or without its monitor thread (the window's own share).
    const auto idleDownloader = [&](bool withMonitor) {
        TKVForm main(QStringLiteral("Form22")); // the main window, not shown
        TfrmDownloader downloader;
        TComport port('A');
        TKVThreadPtr<T2907V4monitor> monitor;
        if (withMonitor) {
            monitor = MakeKVThread<T2907V4monitor>(&port);
            downloader.SetMonitor(monitor.get());
        }
        downloader.Initialize();
        downloader.show();
        downloader.findChild<TMapCombobox*>(QStringLiteral("mcbFirmwareMap"))->SetNewMap(folder);
        CpuWhileRunning(1000); // settle: first paint, first poll
        const double cpu = CpuWhileRunning(ms);
        downloader.hide();
        return cpu;
    };
    const double idle = idleDownloader(true);
    const double windowOnly = idleDownloader(false);

    // The reference: the folder listed every 2 ms, for a quarter of the time, scaled.
    TFirmwareFolder reference;
    reference.ScanFolder(folder + QLatin1Char('/'));
    QTimer rescan;
    rescan.setInterval(2);
    QObject::connect(&rescan, &QTimer::timeout, [&] { reference.Refresh(folder + QLatin1Char('/')); });
    rescan.start();
    const double refMs = std::max(1000, ms / 4);
    const double rescanCpu = CpuWhileRunning(int(refMs)) * ms / refMs;
    rescan.stop();

    std::printf("idle shown downloader, %d files: %.4f s CPU over %.1f s (goal < 0.1 s for 20 s)\n", kFiles,
                idle, seconds);
    std::printf("  of which the window alone (no monitor thread): %.4f s\n", windowOnly);
    std::printf("reference, folder listed every 2 ms: %.4f s CPU over %.1f s\n", rescanCpu, seconds);
    std::printf("ratio reference / idle: %.1f\n", idle > 0 ? rescanCpu / idle : 0.0);
    std::printf("load average: %s\n", qPrintable(LoadAverage()));
    return 0;
}
