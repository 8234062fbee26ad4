#include "VersionTable.h"
#include "framework/LibLifecycle.h"
#include "framework/ProgramPath.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetProgramPath(QCoreApplication::applicationFilePath());
    if (!KvLibStartup())
        return 0;

    int rc;
    {
        // Stands in for the terminal window until it exists.
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("KV2907 tool " KV_VERSION_STRING));
        window.setCentralWidget(new QLabel(QStringLiteral("KV2907 tool"), &window));
        window.resize(640, 400);
        window.show();
        rc = app.exec();
    }
    KvLibShutdown();
    return rc;
}
