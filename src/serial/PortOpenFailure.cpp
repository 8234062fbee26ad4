#include "serial/PortOpenFailure.h"

#include "framework/MemoLineText.h"
#include "serial/PortHolders.h"
#include "serial/PortIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kModemManager = QStringLiteral("ModemManager");
const QString kBrltty = QStringLiteral("brltty");

// What to do when the device's permissions keep us out: a group that may use it names the group
// and the new login that joining it needs; anything else needs the administrator.
QString PermissionAdvice(const QString& device, const TGroupLookup& groups)
{
    struct stat st
    {
    };
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &st) != 0)
        return QString();
    const QString administrator = QStringLiteral(" Ask the administrator for access to %1.").arg(device);
    const QString groupName = st.st_gid == 0 ? QString() : MemoLineText(groups.Name(st.st_gid));
    if (groupName.isEmpty() || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return administrator;
    const QString user = MemoLineText(groups.User());
    if (!groups.UserIsMember(st.st_gid))
        return QStringLiteral(" %1 belongs to group \"%2\": join it (sudo usermod -aG %2 %3), then log out "
                              "and in again; the group counts only after a new login.")
            .arg(device, groupName, user);
    if (!groups.ProcessHasGroup(st.st_gid))
        return QStringLiteral(" %1 belongs to group \"%2\"; user %3 has joined it, but only a new login "
                              "brings the group: log out and in again.")
            .arg(device, groupName, user);
    return administrator; // the group is ours already: something else keeps us out
}

// What to do about a process known to grab serial devices, when one of them is among these.
QString GrabberAdvice(const std::vector<TProcessInfo>& processes)
{
    for (const TProcessInfo& p : processes) {
        if (p.Name == kModemManager)
            return QStringLiteral(
                " ModemManager probes serial devices as they appear; stop it (sudo systemctl "
                "stop ModemManager) or have it ignore this device.");
        if (p.Name == kBrltty)
            return QStringLiteral(
                " brltty takes serial adapters it mistakes for braille displays; stop it or "
                "remove it (sudo apt remove brltty).");
    }
    return QString();
}

// Kinds of device that a running ModemManager or brltty is known to take: ModemManager probes
// every CDC-ACM device (ttyACM) as it appears; brltty claims the USB serial chips that braille
// displays are built on (CH340, CP210x, FT232).
QString KnownGrabber(const TPortIdentity& id, const TSystemRoots& roots)
{
    static const QStringList kBrlttyChips = {QStringLiteral("1a86:7523"), QStringLiteral("10c4:ea60"),
                                             QStringLiteral("0403:6001")};
    const QString name = QFileInfo(id.DevicePath).fileName();
    QStringList suspects;
    if (name.startsWith(QLatin1String("ttyACM")))
        suspects << kModemManager;
    if (id.IsUsb() && kBrlttyChips.contains(id.VendorId + QLatin1Char(':') + id.ProductId))
        suspects << kBrltty;
    if (suspects.isEmpty())
        return QString();
    const std::vector<TProcessInfo> running = ProcessesNamed(suspects, roots);
    if (running.empty())
        return QString();
    return QStringLiteral(" %1 is running and is known to grab such devices: it is the likely cause.")
               .arg(ProcessText(running.front())) +
           GrabberAdvice(running);
}

// The name of the device that path leads to, following links as far as they go (a port folder's
// entry may point at a device that has gone).
QString LastLinkName(const QString& path)
{
    QString at = path;
    for (int hops = 0; hops < 8 && QFileInfo(at).isSymLink(); ++hops)
        at = QFileInfo(at).symLinkTarget();
    return QFileInfo(at).fileName();
}

// A USB serial adapter whose port is missing while brltty runs: brltty's device rules claim the
// common adapter chips as they are plugged in, so no port appears for them.
QString Vanished(const QString& path, const TSystemRoots& roots)
{
    if (!LastLinkName(path).startsWith(QLatin1String("ttyUSB")))
        return QString();
    const std::vector<TProcessInfo> running = ProcessesNamed({kBrltty}, roots);
    if (running.empty())
        return QString();
    return QStringLiteral(" %1 is running and is known to take USB serial adapters as they are plugged "
                          "in, so that no port appears for them: it is the likely cause.")
               .arg(ProcessText(running.front())) +
           GrabberAdvice(running);
}

QString InUse(const TPortIdentity& id, const TSystemRoots& roots)
{
    const std::vector<TProcessInfo> holders = ProcessesHolding(id.DevicePath, roots);
    if (holders.empty())
        return QStringLiteral("in use by another program (the system does not show which).") +
               KnownGrabber(id, roots);
    QStringList names;
    for (const TProcessInfo& p : holders)
        names << ProcessText(p);
    return QStringLiteral("in use by %1.").arg(names.join(QStringLiteral(", "))) + GrabberAdvice(holders);
}

} // namespace

QString PortOpenFailure(const QString& path, int err, const TSystemRoots& roots, const TGroupLookup& groups)
{
    const TPortIdentity id = ReadPortIdentity(path, QString(), roots);
    const QString where = id.DevicePath.isEmpty() || id.DevicePath == path
                              ? path
                              : QStringLiteral("%1 (%2)").arg(path, id.DevicePath);
    const QString head = QStringLiteral("Cannot open %1: ").arg(where);
    switch (err) {
    case EWOULDBLOCK:
    case EBUSY:
        return head + InUse(id, roots);
    case EACCES:
    case EPERM:
        return head + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.') +
               PermissionAdvice(id.DevicePath, groups);
    case ENOTTY:
        return head + QStringLiteral("not a serial port.");
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return head + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.') + Vanished(path, roots);
    default:
        return head + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.');
    }
}
