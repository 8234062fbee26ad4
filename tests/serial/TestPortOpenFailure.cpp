#include "FakeSystem.h"
#include "framework/KvError.h"
#include "serial/PortOpenFailure.h"
#include "serial/TtyPort.h"
#include "support/DeviceHolder.h"
#include "support/Pty.h"

#include <cerrno>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PortOpenFailureText : public ::testing::Test
{
protected:
    PortOpenFailureText()
    {
        usb = sys.AddNode(QStringLiteral("ttyUSB0"));
        acm = sys.AddNode(QStringLiteral("ttyACM0"));
        sys.AddUsbTty(QStringLiteral("ttyUSB0"), {"1a86", "7523", "", "USB Serial", ""});
        sys.AddUsbTty(QStringLiteral("ttyACM0"), {"2fe3", "0100", "Maker", "KV radio", "K1"});
        sys.Link(usb, sys.PortDir() + QStringLiteral("/com33"));
    }

    QString Text(const QString& path, int err) const { return PortOpenFailure(path, err, sys.Roots()); }

    TFakeSystem sys;
    QString usb, acm;
};

} // namespace

TEST_F(PortOpenFailureText, HeldPortNamesTheProcessesThatHoldIt)
{
    sys.AddProcess(812, "ModemManager", {acm});
    sys.AddProcess(900, "minicom", {usb, acm});
    sys.AddProcess(901, "bash", {sys.Path(QStringLiteral("dev/tty1"))});
    EXPECT_EQ(
        Text(acm, EWOULDBLOCK),
        QStringLiteral("Cannot open %1: in use by ModemManager (pid 812), minicom (pid 900). ModemManager "
                       "probes serial devices as they appear; stop it (sudo systemctl stop ModemManager) "
                       "or have it ignore this device.")
            .arg(acm));
    // Through a port folder's link: the port's path and the device behind it.
    EXPECT_EQ(
        Text(sys.PortDir() + QStringLiteral("/com33"), EBUSY),
        QStringLiteral("Cannot open %1/com33 (%2): in use by minicom (pid 900).").arg(sys.PortDir(), usb));
}

TEST_F(PortOpenFailureText, HiddenHolderNamesAGrabberKnownForSuchDevices)
{
    struct Case
    {
        const char* running;
        QString path;
        const char* likely; // nullptr: no likely cause named
    };
    const Case cases[] = {
        {"brltty", usb,
         "brltty (pid 77) is running and is known to grab such devices: it is the likely cause."},
        {"ModemManager", acm,
         "ModemManager (pid 77) is running and is known to grab such devices: it is the likely cause."},
        {"ModemManager", usb, nullptr}, // a CH340 adapter is not ModemManager's kind
        {"brltty", acm, nullptr},
    };
    for (const Case& c : cases) {
        TFakeSystem other;
        const TSystemRoots roots{sys.Roots().Sys, sys.Roots().ById, other.Path(QStringLiteral("proc"))};
        other.AddProcess(77, c.running, {});
        const QString text = PortOpenFailure(c.path, EWOULDBLOCK, roots);
        const QString head =
            QStringLiteral("Cannot open %1: in use by another program (the system does not show which).")
                .arg(c.path);
        EXPECT_EQ(text, c.likely ? head + QLatin1Char(' ') + QLatin1String(c.likely) : head)
            << c.running << " " << c.path.toStdString();
    }
}

// Not being allowed names the device's group and the new login that joining it needs.
TEST_F(PortOpenFailureText, PermissionDeniedNamesTheDevicesGroup)
{
    const group* dialout = ::getgrnam("dialout");
    const gid_t gid = dialout && ::chown(usb.toLocal8Bit().constData(), -1, dialout->gr_gid) == 0
                          ? dialout->gr_gid
                          : ::getegid();
    ASSERT_EQ(::chmod(usb.toLocal8Bit().constData(), 0660), 0);
    const QString groupName = QString::fromLocal8Bit(::getgrgid(gid)->gr_name);
    const QString text = Text(usb, EACCES);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot open %1: Permission denied.").arg(usb)))
        << text.toStdString();
    if (gid != 0) {
        EXPECT_TRUE(text.contains(QStringLiteral("belongs to group \"%1\"").arg(groupName)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("log out and in again"))) << text.toStdString();
    }

    // A device the group may not use either: only an administrator helps.
    ASSERT_EQ(::chmod(usb.toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(
        Text(usb, EACCES).endsWith(QStringLiteral("Ask the administrator for access to %1.").arg(usb)));
}

TEST_F(PortOpenFailureText, OtherFailuresGiveTheSystemsText)
{
    const QString missing = sys.PortDir() + QStringLiteral("/com4");
    EXPECT_EQ(Text(missing, ENOENT),
              QStringLiteral("Cannot open %1: No such file or directory.").arg(missing));
    EXPECT_EQ(Text(usb, ENOTTY), QStringLiteral("Cannot open %1: not a serial port.").arg(usb));
}

// The real device: the port backend's open fails with the reason, naming the holder it can see.
TEST(TtyPortOpen, FailureCarriesTheReason)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TDeviceHolder holder(pty.Path());
    ASSERT_TRUE(holder.Held());
    try {
        TTtyPort::Open(pty.Path());
        FAIL() << "opened a held port";
    } catch (const KvError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open %1: in use by ").arg(pty.Path())))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral(" (pid %1)").arg(::getpid())))
            << e.message().toStdString();
    }
    try {
        TTtyPort::Open(QStringLiteral("/nonexistent/com1"));
        FAIL() << "opened a missing port";
    } catch (const KvError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open /nonexistent/com1: No such file or directory."));
    }
}
