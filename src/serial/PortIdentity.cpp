/*
 * Builds a TPortIdentity from the file system. ReadPortIdentity resolves the port path to its
 * device node and looks for a by-id link to that node, first in roots.ById and then in the port
 * folder. ReadUsb then walks sysfs upward from the tty's device folder to the USB device and fills
 * in the vendor, product, serial and interface fields. Describe turns the result into one line,
 * and SameDevice compares two identities. Every attribute is read with a size cap and passed
 * through TrimText and MemoLineText.
 */
#include "serial/PortIdentity.h"

#include "framework/MemoLineText.h"
#include "framework/TextTrim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A sysfs attribute is one short line; a device cannot make us read more.
constexpr qint64 kAttributeMax = 256;

QString ReadAttribute(const QString& dir, const char* name)
{
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    // A missing or unreadable attribute yields an empty string, which the callers treat as absent.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return MemoLineText(TrimText(QString::fromUtf8(f.read(kAttributeMax))));
}

bool IsComEntry(const QString& name)
{
    // The pattern must match the whole name, as in "com3". The static regex is built once.
    static const QRegularExpression com(QStringLiteral("^com[0-9]+$"));
    return com.match(name).hasMatch();
}

// The name of a link in dir that leads to device, or empty.
QString LinkTo(const QString& dir, const QString& device, bool skipComEntries)
{
    if (dir.isEmpty())
        return QString();
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() || (skipComEntries && IsComEntry(entry.fileName())))
            continue;
        // canonicalFilePath resolves the whole chain of links. A broken link gives an empty path,
        // which never equals the non-empty device.
        if (entry.canonicalFilePath() == device)
            return MemoLineText(entry.fileName());
    }
    return QString();
}

// The USB device above the tty in sysfs: the first folder upwards holding idVendor; on the way,
// the interface (bInterfaceNumber) and, for drivers that number several ports of one interface,
// the tty's port_number.
void ReadUsb(TPortIdentity& id, const TSystemRoots& roots)
{
    const QString name = QFileInfo(id.DevicePath).fileName();
    const QString sysRoot = QFileInfo(roots.Sys).canonicalFilePath();
    QString dir = QFileInfo(roots.Sys + QStringLiteral("/class/tty/") + name + QStringLiteral("/device"))
                      .canonicalFilePath();
    // dir must lie inside the sys root so that the walk stays in sysfs. A tty without a device
    // link resolves to empty and stops here.
    if (sysRoot.isEmpty() || name.isEmpty() || !dir.startsWith(sysRoot + QLatin1Char('/')))
        return;
    // port_number is read once, from the tty's own device folder, before the walk moves upward.
    const QString portNumber = ReadAttribute(dir, "port_number");
    QString usbInterface;
    while (dir.startsWith(sysRoot + QLatin1Char('/'))) {
        // The first bInterfaceNumber found going upward is kept. For example, interface "00" with
        // port_number "1" becomes "00.1", while port 0 adds nothing.
        if (usbInterface.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/bInterfaceNumber"))) {
            usbInterface = ReadAttribute(dir, "bInterfaceNumber");
            if (!portNumber.isEmpty() && portNumber != QLatin1String("0"))
                usbInterface += QLatin1Char('.') + portNumber;
        }
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor"))) {
            id.Interface = usbInterface;
            id.VendorId = ReadAttribute(dir, "idVendor");
            id.ProductId = ReadAttribute(dir, "idProduct");
            id.Manufacturer = ReadAttribute(dir, "manufacturer");
            id.Product = ReadAttribute(dir, "product");
            id.Serial = ReadAttribute(dir, "serial");
            return;
        }
        // This steps to the parent folder. The loop ends once dir reaches sysRoot itself, because
        // sysRoot does not start with sysRoot + "/".
        dir = QFileInfo(dir).path();
    }
}

} // namespace

TPortIdentity ReadPortIdentity(const QString& portPath, const QString& portDir, const TSystemRoots& roots)
{
    TPortIdentity id;
    id.PortPath = portPath;
    // The result is empty when the path or its link target does not exist. Then only PortPath is
    // set.
    id.DevicePath = QFileInfo(portPath).canonicalFilePath();
    if (id.DevicePath.isEmpty())
        return id;
    id.ById = LinkTo(roots.ById, id.DevicePath, false);
    if (id.ById.isEmpty())
        id.ById = LinkTo(portDir, id.DevicePath, true);
    ReadUsb(id, roots);
    return id;
}

QString TPortIdentity::Describe() const
{
    QStringList parts;
    if (IsUsb()) {
        // For example, "FTDI" and "FT232R USB UART" are joined with a space. When both are empty,
        // the name becomes "USB device".
        QString name = QStringList{Manufacturer, Product}.join(QLatin1Char(' ')).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("USB device");
        parts << QStringLiteral("%1 (%2:%3)").arg(name, VendorId, ProductId);
        if (!Serial.isEmpty())
            parts << QStringLiteral("serial ") + Serial;
        // Interface "00", the adapter's first port, is left out of the text.
        if (!Interface.isEmpty() && Interface != QLatin1String("00"))
            parts << QStringLiteral("interface ") + Interface;
    }
    parts << (DevicePath.isEmpty() ? QStringLiteral("no device") : DevicePath);
    if (!ById.isEmpty())
        parts << QStringLiteral("by-id ") + ById;
    return parts.join(QStringLiteral(", "));
}

bool TPortIdentity::SameDevice(const TPortIdentity& other) const
{
    // An identity without a device node never matches anything, not even itself.
    if (DevicePath.isEmpty() || other.DevicePath.isEmpty())
        return false;
    const bool sameKind =
        other.VendorId == VendorId && other.ProductId == ProductId && other.Interface == Interface;
    // With a serial number, the port path is ignored, so the adapter matches wherever it
    // reappears, as long as vendor, product, interface and serial all agree.
    if (!Serial.isEmpty())
        return sameKind && other.Serial == Serial;
    // Without a serial number only the place tells; an adapter of another kind is not ours.
    return other.PortPath == PortPath && (!IsUsb() || !other.IsUsb() || sameKind);
}
