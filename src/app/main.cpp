/*
 * Entry point: with a help or version request it prints the usage or version text to stdout and
 * exits 0 before any Qt object exists. Otherwise it sets the application's names and program path
 * and installs the GUI message-box and language hooks. It then starts the library, which may hand
 * the arguments to a running instance, and runs the windows. The windows are destroyed before
 * KvLibShutdown, and a KvError thrown anywhere in start-up or the run is printed to stderr with
 * exit code 1.
 */
#include "app/CommandLine.h"
#include "app/ToolWindows.h"
#include "framework/KvError.h"
#include "framework/LanguageFile.h"
#include "framework/LibLifecycle.h"
#include "framework/ProgramPath.h"
#include "framework/SingleInstance.h"
#include "framework/gui/GuiMessageBox.h"
#include "framework/gui/LanguageApply.h"
#include "framework/gui/SignalClose.h"
#include "VersionTable.h"

#include <QApplication>
#include <cstdio>

namespace {

// The four windows in their order, the message loop, and the windows destroyed (settings
// saved, port released, monitor thread stopped) before the library shuts down.
int RunWindows(QApplication& app, TSingleInstance& instance)
{
    // The windows live only for this call, so their destructors run before main calls
    // KvLibShutdown.
    TToolWindows windows;
    // Text sent by a second start of the program reaches the main form through this connection.
    QObject::connect(&instance, &TSingleInstance::textReceived, &windows.form22, &TKVForm::ReceiveText);
    CloseMainFormOnSignals();
    windows.form22.show();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    const TCommandLine commandLine = TCommandLine::Parse(argc, argv);
    if (commandLine.help || commandLine.version) {
        const QString text = commandLine.help ? UsageText() : VersionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(KV_INTERNAL_NAME));
    QApplication::setApplicationDisplayName(QStringLiteral(KV_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION_STRING));
    SetProgramPath(QCoreApplication::applicationFilePath());
    InstallGuiMessageBoxHook();
    InstallLanguageWindowTexts();

    try {
        TSingleInstance instance;
        // The hook decides whether the arguments went to an already running instance; the lambda
        // holds the local instance by reference.
        LibHooks().handedToRunningInstance = [&] { return instance.CheckSingleInstance(commandLine.arguments); };
        LibHooks().loadLanguage = LoadLanguageFile;
        LibHooks().releaseLanguage = ReleaseLanguageFile;
        // A false start-up means there is nothing to run, so the process ends with 0, not an
        // error.
        if (!KvLibStartup())
            return 0;
        TKVForm::SetStartupArguments(commandLine.arguments);
        const int rc = RunWindows(app, instance);
        KvLibShutdown();
        return rc;
    } catch (const KvError& e) {
        std::fprintf(stderr, "kv2907tool: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
