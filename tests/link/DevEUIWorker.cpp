// Allocates DevEUIs for COUNT HWIDs named PREFIX + number from the pool file FILE, once a line on
// standard input says go, and prints "HWID=DevEUI" for each. Two of these at once show that
// programs sharing one pool file never hand out a value twice.
#include "framework/KvError.h"
#include "link/DevEUIPool.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: devEUI_worker FILE PREFIX COUNT\n");
        return 2;
    }
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    try {
        for (int i = 0; i < args.at(3).toInt(); ++i) {
            const QString hwid = args.at(2) + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            const uint64_t devEUI = AllocateDevEUI(hwid, args.at(1));
            std::printf("%s=%016llX\n", qPrintable(hwid), static_cast<unsigned long long>(devEUI));
        }
    } catch (const KvError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
