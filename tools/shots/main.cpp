// kv2907shots: the tool's four windows with live data, each written as a PNG file. It runs the
// windows as kv2907tool does, from the settings of the program path it is given, waits while the
// device and the key server fill them, shows the other windows and grabs each one.
#include "app/ToolWindows.h"
#include "framework/GetGlobalIP.h"
#include "framework/LibLifecycle.h"
#include "framework/ProgramPath.h"
#include "framework/gui/GuiMessageBox.h"
#include "keys/KeysToolCore.h"
#include "keys/fKeysTool.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace {

void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool Save(QWidget& window, const QString& file)
{
    window.raise();
    RunFor(300);
    const bool ok = window.grab().save(file, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a PNG of each window of kv2907tool with live data."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("program"), QStringLiteral("act as the program at PATH (its settings)"),
                      QStringLiteral("PATH")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("folder for the PNG files"), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("live data before the pictures (default 4)"),
                      QStringLiteral("S"), QStringLiteral("4")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("program")) || !parser.isSet(QStringLiteral("out"))) {
        std::fputs("kv2907shots: --program PATH and --out DIR are needed\n", stderr);
        return 2;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("KV2907 tool"));
    SetProgramPath(parser.value(QStringLiteral("program")));
    InstallGuiMessageBoxHook();
    if (!KvLibStartup())
        return 1;
    const QDir out(parser.value(QStringLiteral("out")));
    QDir().mkpath(out.path());
    bool ok = true;
    {
        TToolWindows windows;
        bool loginChecked = false;
        QObject::connect(&windows.keysTool, &TfrmKeysTool::loginChecked,
                         [&loginChecked] { loginChecked = true; });
        windows.form22.show();
        // The start-up login runs once the window is on screen; production data is confirmed after it.
        QDeadlineTimer login(60000);
        while (!loginChecked && !login.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        windows.session.KeysTool().SetProductionDataOK(true);
        RunFor(parser.value(QStringLiteral("seconds")).toInt() * 1000);
        ok &= Save(windows.form22, out.filePath(QStringLiteral("terminal.png")));
        windows.keysTool.show();
        ok &= Save(windows.keysTool, out.filePath(QStringLiteral("keys-tool.png")));
        windows.downloader.show();
        ok &= Save(windows.downloader, out.filePath(QStringLiteral("downloader.png")));
        windows.flashTool.show();
        ok &= Save(windows.flashTool, out.filePath(QStringLiteral("flash-tool.png")));
        windows.form22.close();
    }
    KvLibShutdown();
    return ok ? 0 : 1;
}
