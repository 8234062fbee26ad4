#include "serial/PortOpenFailure.h"

#include "serial/PortHolders.h"
#include "serial/PortIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kModemManager = QStringLiteral("ModemManager");
const QString kBrltty = QStringLiteral("brltty");

QString UserName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::fromLocal8Bit(qgetenv("USER"));
}

bool ProcessHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(n, 0), gid) != groups.begin() + std::max(n, 0);
}

// What to do when the device's permissions keep us out.
QString PermissionAdvice(const QString& device)
{
    struct stat st
    {
    };
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &st) != 0)
        return QString();
    const group* gr = ::getgrgid(st.st_gid);
    const QString user = UserName();
    if (!gr || st.st_gid == 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return QStringLiteral(" Ask the administrator for access to %1.").arg(device);
    const QString groupName = QString::fromLocal8Bit(gr->gr_name);
    bool member = false;
    for (char** m = gr->gr_mem; m && *m; ++m)
        member = member || QString::fromLocal8Bit(*m) == user;
    if (member && !ProcessHasGroup(st.st_gid))
        return QStringLiteral(" %1 belongs to group \"%2\"; user %3 has joined it, but only a new login "
                              "brings the group: log out and in again.")
            .arg(device, groupName, user);
    return QStringLiteral(" %1 belongs to group \"%2\": join it (sudo usermod -aG %2 %3), then log out "
                          "and in again; the group counts only after a new login.")
        .arg(device, groupName, user);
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
        .arg(ProcessText(running.front()));
}

QString GrabberAdvice(const std::vector<TProcessInfo>& holders)
{
    for (const TProcessInfo& p : holders) {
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

QString PortOpenFailure(const QString& path, int err, const TSystemRoots& roots)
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
               PermissionAdvice(id.DevicePath);
    case ENOTTY:
        return head + QStringLiteral("not a serial port.");
    default:
        return head + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.');
    }
}
