/*
 * Finds which processes hold a device by reading the process tree under roots.Proc. ProcessIds
 * lists the numeric entries there. ProcessesWithOpen follows each process's fd links to the device
 * path, and ProcessesLocking matches lines of the locks table against the device's file system
 * numbers and inode taken from stat. ProcessesHolding merges both results by pid, and Process
 * reads each command name from comm. Nothing is cached: each call rereads the tree.
 */
#include "serial/PortHolders.h"

#include "framework/MemoLineText.h"
#include "framework/TextTrim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Only entries whose whole name parses as an integer count, so non-process folders under Proc are
// skipped.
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

// When comm cannot be read, for example because the process has exited, Name stays empty but Pid
// still comes from the folder name.
TProcessInfo Process(const QString& pidDir, const QString& pid)
{
    QFile comm(pidDir + QStringLiteral("/comm"));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = MemoLineText(TrimText(QString::fromUtf8(comm.read(64))));
    return TProcessInfo{pid.toInt(), name};
}

// The lock table is one line per lock; a busy machine has a few thousand at most.
constexpr int kLockLinesMax = 100000;

// Whether field ("08:01:5678": the file system's major and minor number in hex, the inode in
// decimal) names the file st describes.
bool SameFile(const QString& field, const struct stat& st)
{
    // For example "08:01:5678" gives major 0x08, minor 0x01 and inode 5678. Any other number of
    // fields, or a part that does not parse, fails the match.
    const QStringList parts = field.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool okMajor = false, okMinor = false, okInode = false;
    const unsigned fsMajor = parts[0].toUInt(&okMajor, 16);
    const unsigned fsMinor = parts[1].toUInt(&okMinor, 16);
    const qulonglong inode = parts[2].toULongLong(&okInode, 10);
    // st_dev is split with major() and minor() so that it compares with the two hex fields of the
    // table.
    return okMajor && okMinor && okInode && fsMajor == major(st.st_dev) && fsMinor == minor(st.st_dev) &&
           inode == static_cast<qulonglong>(st.st_ino);
}

std::vector<TProcessInfo> ProcessesWithOpen(const QString& device, const TSystemRoots& roots)
{
    std::vector<TProcessInfo> holders;
    for (const QString& pid : ProcessIds(roots)) {
        const QString pidDir = roots.Proc + QLatin1Char('/') + pid;
        const QDir fds(pidDir + QStringLiteral("/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            // This matches only when device is exactly the path the descriptor link points to, so
            // callers pass the fully resolved device node.
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device) {
                holders.push_back(Process(pidDir, pid));
                // A process that has the device open on several descriptors is listed once.
                break;
            }
        }
    }
    return holders;
}

} // namespace

std::vector<TProcessInfo> ProcessesLocking(const QString& device, const TSystemRoots& roots)
{
    std::vector<TProcessInfo> holders;
    struct stat st
    {
    };
    // The device's dev and inode numbers are what lock lines are compared against. A device that
    // is missing, or that stat cannot read, yields no holders.
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &st) != 0)
        return holders;
    QFile locks(roots.Proc + QStringLiteral("/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return holders;
    std::set<int> pids; // a process may hold several locks on it
    // "1: FLOCK  ADVISORY  WRITE 4242 00:05:1029 0 EOF"; a line "1: -> FLOCK ..." is a process
    // waiting for that lock, not holding it. The table's size reads as 0, so read to its end.
    for (int n = 0; n < kLockLinesMax; ++n) {
        // Each read is capped at 256 bytes. An empty result means end of file or a read error, and
        // either one ends the scan.
        const QByteArray line = locks.readLine(256);
        if (line.isEmpty())
            break;
        const QStringList f = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 6 || f[1] == QLatin1String("->") || !SameFile(f[5], st))
            continue;
        // toInt gives 0 when the field does not parse, so the pid > 0 check drops such lines.
        const int pid = f[4].toInt();
        if (pid > 0)
            pids.insert(pid);
    }
    // The set yields pids in ascending order, with each pid once.
    for (int pid : pids)
        holders.push_back(
            Process(roots.Proc + QLatin1Char('/') + QString::number(pid), QString::number(pid)));
    return holders;
}

std::vector<TProcessInfo> ProcessesHolding(const QString& device, const TSystemRoots& roots)
{
    std::vector<TProcessInfo> holders;
    if (device.isEmpty())
        return holders;
    // emplace keeps the first entry for a pid. Processes found through open descriptors are added
    // first, so a process found both ways keeps that entry.
    std::map<int, TProcessInfo> byPid; // each process once, in pid order
    for (TProcessInfo& p : ProcessesWithOpen(device, roots))
        byPid.emplace(p.Pid, std::move(p));
    for (TProcessInfo& p : ProcessesLocking(device, roots))
        byPid.emplace(p.Pid, std::move(p));
    for (auto& entry : byPid)
        holders.push_back(std::move(entry.second));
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
    // For example {812, "ModemManager"} gives "ModemManager (pid 812)". An empty name is shown as
    // "?".
    return QStringLiteral("%1 (pid %2)").arg(p.Name.isEmpty() ? QStringLiteral("?") : p.Name).arg(p.Pid);
}
