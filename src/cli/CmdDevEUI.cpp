#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "link/DevEUIPool.h"

#include <QDir>

// kv2907 deveui HWID [--data-dir DIR]: the DevEUI of HWID from the pool file in DIR (the tool's
// data folder by default), allocated when HWID has none.
int CmdDevEUI(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {{"--data-dir", "DIR"}}, {"HWID"}, 1);
    const QString hwid = a.At(0);
    const QString dataDir = a.Value("--data-dir");
    if (!ValidHWID(hwid))
        throw TUsageError{
            QStringLiteral("HWID must not be empty or \"Next\", nor hold \"=\" or control characters")};

    // The pool's lock is named after the path, so every program must name the file alike.
    const QString fileName =
        dataDir.isEmpty() ? DevEUIFileName()
                          : QDir(QDir(dataDir).absolutePath()).filePath(QStringLiteral("HWID_DevEUI.txt"));
    const uint64_t devEUI = AllocateDevEUI(hwid, fileName);
    io.PrintLine(DevEUIText(devEUI));
    return kExitOk;
}
