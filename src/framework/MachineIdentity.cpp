/*
 * Keeps the machine's identity values and the program's start instant in process-wide state that
 * is filled once and then read from any thread. ReadMachineIdentity gathers every value from a
 * TIdentitySources (the system's by default) into a fresh TIdentity outside the lock, then stores
 * it under g_identityMutex. Each getter goes through CurrentIdentity, which does that read itself
 * on first use when start-up has not. StartTime works the same way through TakeStartTime. The
 * desktop size and window handle come from callbacks the window layer installs; each callback is
 * copied under the lock and called outside it.
 */
#include "framework/MachineIdentity.h"

#include "framework/DstTable.h"
#include "framework/ProgramPath.h"
#include "framework/TimeServer.h"
#include "framework/VersionInfo.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>
#include <cmath>
#include <mutex>
#include <sys/statvfs.h>

// The POSIX process environment: a null-terminated array of "NAME=value" strings, copied in order
// by SystemIdentitySources.
extern char** environ;

namespace {

struct TIdentity
{
    // False until a ReadIdentity result is stored, so CurrentIdentity can tell values never read
    // from values that are read and empty.
    bool read = false;
    QString volumeSerial;
    QString loginName;
    QString computerName;
    QString exeVersion;
    QString localIP;
};

// Written at start-up (and by tests), read from any thread. g_identityMutex guards g_identity,
// g_startTime and the two sources; no other lock is taken while it is held.
std::mutex g_identityMutex;
TIdentity g_identity;
QDateTime g_startTime;
std::function<QSize()> g_desktopSize;
std::function<quint64()> g_mainWindowHandle;

QString FirstLocalIPv4()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QString();
}

TIdentity ReadIdentity(const TIdentitySources& sources)
{
    TIdentity id;
    id.read = true;
    id.volumeSerial = VolumeSerialOf(sources.rootPath);
    // EnvironmentValue ignores case, so an entry "username=..." also counts before the USER
    // fallback is tried.
    id.loginName = EnvironmentValue(sources.environment, QStringLiteral("USERNAME"));
    if (id.loginName.isEmpty())
        id.loginName = EnvironmentValue(sources.environment, QStringLiteral("USER"));
    id.computerName = EnvironmentValue(sources.environment, QStringLiteral("COMPUTERNAME"));
    if (id.computerName.isEmpty())
        id.computerName = sources.hostName;
    const auto table = ReadVersionTable(sources.exeName);
    id.exeVersion = table ? table->value(QStringLiteral("FileVersion")) : QStringLiteral("0.0.0.0");
    id.localIP = FirstLocalIPv4();
    return id;
}

// The values; read now when start-up has not (the command-line companion runs no start-up).
TIdentity CurrentIdentity()
{
    {
        std::lock_guard lock(g_identityMutex);
        if (g_identity.read)
            return g_identity;
    }
    // The lock is dropped first because ReadMachineIdentity takes it itself. Two threads arriving
    // here together may both read, and the later store wins.
    ReadMachineIdentity();
    std::lock_guard lock(g_identityMutex);
    return g_identity;
}

} // namespace

TIdentitySources SystemIdentitySources()
{
    TIdentitySources sources;
    for (char** entry = environ; entry && *entry; ++entry)
        sources.environment.append(QString::fromLocal8Bit(*entry));
    sources.rootPath = QStringLiteral("/");
    sources.exeName = ProgramPath();
    sources.hostName = QSysInfo::machineHostName();
    return sources;
}

void ReadMachineIdentity(const TIdentitySources& sources)
{
    TIdentity id = ReadIdentity(sources);
    std::lock_guard lock(g_identityMutex);
    g_identity = std::move(id);
}

QString VolumeSerial()
{
    return CurrentIdentity().volumeSerial;
}

QString LoginName()
{
    return CurrentIdentity().loginName;
}

QString ComputerName()
{
    return CurrentIdentity().computerName;
}

QString ExeVersion()
{
    return CurrentIdentity().exeVersion;
}

QString LocalIP()
{
    return CurrentIdentity().localIP;
}

QString VolumeSerialOf(const QString& path)
{
    struct statvfs info = {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("FFFFFFFF");
    // Only the low 32 bits of the id are kept and zero-padded to 8 digits, so an id ending in
    // 0x00ab12cd gives "00AB12CD".
    const auto low = static_cast<quint32>(info.f_fsid & 0xFFFFFFFFUL);
    return QStringLiteral("%1").arg(low, 8, 16, QLatin1Char('0')).toUpper();
}

QString EnvironmentValue(const QStringList& environment, const QString& name)
{
    // The prefix includes "=", so the name "USER" never matches "USERNAME=x". The first match in
    // list order wins.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& entry : environment) {
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    }
    return QString();
}

void TakeStartTime()
{
    const QDateTime now = ServerNow();
    // DstOffset is in days, so an offset of 1/24 becomes 3,600,000 ms and the start lies one hour
    // before the corrected clock.
    const QDateTime start = now.addMSecs(-std::llround(DstOffset(now) * 86400000.0));
    std::lock_guard lock(g_identityMutex);
    g_startTime = start;
}

QDateTime StartTime()
{
    {
        std::lock_guard lock(g_identityMutex);
        if (g_startTime.isValid())
            return g_startTime;
    }
    // StartTime uses the same lazy pattern as CurrentIdentity: a caller before start-up takes the
    // start time now.
    TakeStartTime();
    std::lock_guard lock(g_identityMutex);
    return g_startTime;
}

void SetDesktopSource(std::function<QSize()> desktopSize, std::function<quint64()> mainWindowHandle)
{
    std::lock_guard lock(g_identityMutex);
    g_desktopSize = std::move(desktopSize);
    g_mainWindowHandle = std::move(mainWindowHandle);
}

QSize DesktopSize()
{
    std::function<QSize()> source;
    {
        std::lock_guard lock(g_identityMutex);
        source = g_desktopSize;
    }
    // The callback is called outside the lock, so a source that takes other locks, or calls
    // SetDesktopSource, cannot deadlock. Without a source the size is 0x0.
    return source ? source() : QSize(0, 0);
}

quint64 MainWindowHandle()
{
    std::function<quint64()> source;
    {
        std::lock_guard lock(g_identityMutex);
        source = g_mainWindowHandle;
    }
    return source ? source() : 0;
}
