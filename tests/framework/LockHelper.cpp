// A second program for the lock tests.
//   kv_test_lockhelper count FILE CYCLES  - adds one to the number in FILE, CYCLES times, each time
//                                           loading and saving under the file's lock
//   kv_test_lockhelper hold FILE          - takes the file's lock, prints "locked" and waits to be
//                                           killed (at most a minute)
#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "framework/LockedTextFile.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args.at(1) == QLatin1String("count")) {
            const QString file = args.at(2);
            const int cycles = args.at(3).toInt();
            for (int i = 0; i < cycles; ++i) {
                {
                    TFileLockGuard guard(file);
                    QStringList lines;
                    LockAndLoad(file, lines);
                    const int value = lines.value(0).toInt();
                    LockAndSave(file, {QString::number(value + 1)});
                }
                // Another program does other work between its updates.
                QThread::usleep(QRandomGenerator::global()->bounded(300));
            }
            return 0;
        }
        if (args.size() == 3 && args.at(1) == QLatin1String("hold")) {
            FileLock(args.at(2));
            std::printf("locked\n");
            std::fflush(stdout);
            QThread::sleep(60);
            return 2;
        }
    } catch (const KvError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: kv_test_lockhelper count FILE CYCLES | hold FILE\n");
    return 2;
}
