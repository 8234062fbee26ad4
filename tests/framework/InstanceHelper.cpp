// The second program of the single-instance tests: acts as the program file given by --program,
// runs the single-instance check with its remaining arguments as main does, and prints
// "handed" (then ends with 0) or "listening" followed by every text it receives, one per line.
// It ends when a batch ends and --batches batches have arrived, or when killed.
#include "framework/ProgramPath.h"
#include "framework/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int batches = 1;
    while (args.size() >= 2 && args[0].startsWith("--")) {
        if (args[0] == "--program")
            SetProgramPath(args[1]);
        else if (args[0] == "--batches")
            batches = args[1].toInt();
        args = args.mid(2);
    }
    TSingleInstance instance;
    if (instance.CheckSingleInstance(args)) {
        std::printf("handed\n");
        return 0;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    QObject::connect(&instance, &TSingleInstance::textReceived, [&](const QString& text) {
        std::printf("text:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        if (text == "2" && --batches == 0)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit); // never outlives a broken test
    return app.exec();
}
