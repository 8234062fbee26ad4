#include "cli/CliCommand.h"
#include "link/DevEUIPool.h"

#include <QDir>

// kv2907 deveui HWID [--data-dir DIR]: the DevEUI of HWID from the pool file in DIR (the tool's
// data folder by default), allocated when HWID has none.
int CmdDevEUI(const QStringList& args, const TCliIo& io)
{
    QString hwid;
    QString dataDir;
    bool haveHwid = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--data-dir")) {
            if (++i >= args.size())
                throw TUsageError{QStringLiteral("--data-dir needs a folder")};
            dataDir = args.at(i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw TUsageError{QStringLiteral("unknown option \"%1\"").arg(arg)};
        } else if (!haveHwid) {
            hwid = arg;
            haveHwid = true;
        } else {
            throw TUsageError{QStringLiteral("too many arguments")};
        }
    }
    if (!haveHwid)
        throw TUsageError{QStringLiteral("HWID is missing")};
    if (!ValidHWID(hwid))
        throw TUsageError{
            QStringLiteral("HWID must not be empty or \"Next\", nor hold \"=\" or control characters")};

    // The pool's lock is named after the path, so every program must name the file alike.
    const QString fileName =
        dataDir.isEmpty() ? DevEUIFileName()
                          : QDir(QDir(dataDir).absolutePath()).filePath(QStringLiteral("HWID_DevEUI.txt"));
    const uint64_t devEUI = AllocateDevEUI(hwid, fileName);
    io.PrintLine(QStringLiteral("%1").arg(QString::number(devEUI, 16).toUpper(), 16, QLatin1Char('0')));
    return kExitOk;
}
