// A second program writing the station record, for the record's lock test.
//   kv_test_stationlog FILE COUNT TAG  - appends COUNT passed units named TAG-1 ... TAG-COUNT
#include "app/StationLog.h"
#include "framework/KvError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: kv_test_stationlog FILE COUNT TAG\n");
        return 2;
    }
    try {
        const TStationLog log(args.at(1));
        const int count = args.at(2).toInt();
        for (int i = 1; i <= count; ++i) {
            TStationRecord r;
            r.Utc = QDateTime::currentDateTimeUtc();
            r.Station = QStringLiteral("helper");
            r.HWID = QStringLiteral("%1-%2").arg(args.at(3)).arg(i);
            r.Passed = true;
            log.Append(r);
        }
    } catch (const KvError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
