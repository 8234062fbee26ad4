#include "serial/PortHolders.h"

#include "framework/MemoLineText.h"
#include "framework/TextTrim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList ProcessIds(const TSystemRoots& roots)
{
    QStringList pids;
    for (const QString& name : QDir(roots.Proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        name.toInt(&ok);
        if (ok)
            pids << name;
    }
    return pids;
}

TProcessInfo Process(const QString& pidDir, const QString& pid)
{
    QFile comm(pidDir + QStringLiteral("/comm"));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = MemoLineText(TrimText(QString::fromUtf8(comm.read(64))));
    return TProcessInfo{pid.toInt(), name};
}

} // namespace

std::vector<TProcessInfo> ProcessesHolding(const QString& device, const TSystemRoots& roots)
{
    std::vector<TProcessInfo> holders;
    if (device.isEmpty())
        return holders;
    for (const QString& pid : ProcessIds(roots)) {
        const QString pidDir = roots.Proc + QLatin1Char('/') + pid;
        const QDir fds(pidDir + QStringLiteral("/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device) {
                holders.push_back(Process(pidDir, pid));
                break;
            }
        }
    }
    return holders;
}

std::vector<TProcessInfo> ProcessesNamed(const QStringList& names, const TSystemRoots& roots)
{
    std::vector<TProcessInfo> found;
    for (const QString& pid : ProcessIds(roots)) {
        TProcessInfo p = Process(roots.Proc + QLatin1Char('/') + pid, pid);
        if (names.contains(p.Name))
            found.push_back(p);
    }
    return found;
}

QString ProcessText(const TProcessInfo& p)
{
    return QStringLiteral("%1 (pid %2)").arg(p.Name.isEmpty() ? QStringLiteral("?") : p.Name).arg(p.Pid);
}
