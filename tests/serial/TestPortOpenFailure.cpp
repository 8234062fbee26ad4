#include "FakeSystem.h"
#include "framework/KvError.h"
#include "serial/PortOpenFailure.h"
#include "serial/TtyPort.h"
#include "support/DeviceHolder.h"
#include "support/Pty.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FakeProcess
{
    int pid;
    QByteArray comm;
    QStringList openFiles; // empty: another user's process, its descriptors hidden
};

struct FakeLock
{
    int pid;
    QString file;
    bool waiting;
};

// A USB serial adapter of the kind brltty claims (CH340) behind com33 of a port folder, and a
// CDC-ACM radio as ModemManager probes it.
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

    // The text for an open of path that failed with err, on a system running these processes.
    QString Text(const QString& path, int err, const std::vector<FakeProcess>& processes = {},
                 const std::vector<FakeLock>& locks = {},
                 const TGroupLookup& groups = TGroupLookup::System()) const
    {
        TFakeSystem proc; // a /proc of its own for each case
        for (const FakeProcess& p : processes)
            proc.AddProcess(p.pid, p.comm, p.openFiles);
        for (const FakeLock& l : locks)
            proc.AddLock(l.pid, l.file, l.waiting);
        const TSystemRoots roots{sys.Roots().Sys, sys.Roots().ById, proc.Path(QStringLiteral("proc"))};
        return PortOpenFailure(path, err, roots, groups);
    }

    QString Com33() const { return sys.PortDir() + QStringLiteral("/com33"); }

    TFakeSystem sys;
    QString usb, acm;
};

const QString kHidden = QStringLiteral("in use by another program (the system does not show which).");
const QString kModemManagerAdvice =
    QStringLiteral(" ModemManager probes serial devices as they appear; stop it (sudo systemctl stop "
                   "ModemManager) or have it ignore this device.");
const QString kBrlttyAdvice = QStringLiteral(" brltty takes serial adapters it mistakes for braille "
                                             "displays; stop it or remove it (sudo apt remove brltty).");
const QString kLikely =
    QStringLiteral(" %1 (pid 77) is running and is known to grab such devices: it is the likely cause.");

} // namespace

// A port held by another program names the holders the system shows: processes with the device
// open, and processes holding a lock on it (listed whoever owns them). Where none shows, a
// running ModemManager or brltty known to grab such a device is named as the likely cause.
TEST_F(PortOpenFailureText, InUseNamesTheHolderOrTheLikelyCause)
{
    struct Case
    {
        const char* what;
        QString path;
        std::vector<FakeProcess> processes;
        std::vector<FakeLock> locks;
        QString tail; // after "Cannot open <path>: "
    };
    const QString tty1 = sys.AddNode(QStringLiteral("tty1"));
    const Case cases[] = {
        {"open descriptors, in pid order",
         acm,
         {{900, "minicom", {usb, acm}}, {812, "ModemManager", {acm}}, {901, "bash", {tty1}}},
         {},
         QStringLiteral("in use by ModemManager (pid 812), minicom (pid 900).") + kModemManagerAdvice},
        {"lock of another user's process",
         usb,
         {{4242, "picocom", {}}},
         {{4242, usb, false}},
         QStringLiteral("in use by picocom (pid 4242).")},
        {"descriptor and lock of one process, named once",
         usb,
         {{900, "minicom", {usb}}},
         {{900, usb, false}},
         QStringLiteral("in use by minicom (pid 900).")},
        {"a waiter and a lock on another file hold nothing",
         usb,
         {{5, "cat", {}}, {6, "tail", {}}},
         {{5, usb, true}, {6, tty1, false}},
         kHidden},
        {"hidden holder, ModemManager probes CDC-ACM devices",
         acm,
         {{77, "ModemManager", {}}},
         {},
         kHidden + kLikely.arg(QStringLiteral("ModemManager")) + kModemManagerAdvice},
        {"hidden holder, brltty takes CH340 adapters",
         usb,
         {{77, "brltty", {}}},
         {},
         kHidden + kLikely.arg(QStringLiteral("brltty")) + kBrlttyAdvice},
        {"a CH340 adapter is not ModemManager's kind", usb, {{77, "ModemManager", {}}}, {}, kHidden},
        {"a CDC-ACM radio is not brltty's kind", acm, {{77, "brltty", {}}}, {}, kHidden},
    };
    for (const Case& c : cases)
        for (int err : {EWOULDBLOCK, EBUSY})
            EXPECT_EQ(Text(c.path, err, c.processes, c.locks),
                      QStringLiteral("Cannot open %1: ").arg(c.path) + c.tail)
                << c.what;

    // Through a port folder's link: the port's path and the device behind it.
    EXPECT_EQ(Text(Com33(), EBUSY, {{900, "minicom", {usb}}}),
              QStringLiteral("Cannot open %1 (%2): in use by minicom (pid 900).").arg(Com33(), usb));
}

// Not being allowed names the device's group and the new login that joining it needs; where
// joining a group cannot help, the administrator.
TEST_F(PortOpenFailureText, PermissionDeniedNamesTheDevicesGroup)
{
    // The node's group: any group as root, else our own (never the root group).
    const QByteArray node = QFile::encodeName(usb);
    gid_t gid = ::chown(node.constData(), static_cast<uid_t>(-1), 4242) == 0 ? 4242 : ::getegid();
    if (gid == 0)
        GTEST_SKIP() << "no group but root to give the node";
    struct Case
    {
        mode_t mode;
        const char* name; // of the node's group
        bool member;      // the account database puts the user in it
        bool carried;     // this login carries it
        QString advice;
    };
    const QString administrator = QStringLiteral(" Ask the administrator for access to %1.").arg(usb);
    const Case cases[] = {
        {0660, "dialout", false, false,
         QStringLiteral(" %1 belongs to group \"dialout\": join it (sudo usermod -aG dialout ana), then log "
                        "out and in again; the group counts only after a new login.")
             .arg(usb)},
        {0660, "uucp", true, false,
         QStringLiteral(" %1 belongs to group \"uucp\"; user ana has joined it, but only a new login brings "
                        "the group: log out and in again.")
             .arg(usb)},
        {0660, "dialout", true, true, administrator},   // the group is ours: something else keeps us out
        {0600, "dialout", false, false, administrator}, // the group may not use it either
        {0640, "dialout", false, false, administrator},
        {0660, "", false, false, administrator}, // a group the database does not know
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(node.constData(), c.mode), 0);
        TGroupLookup groups;
        groups.Name = [&c, gid](gid_t g) { return g == gid ? QString::fromLatin1(c.name) : QString(); };
        groups.User = [] { return QStringLiteral("ana"); };
        groups.UserIsMember = [&c, gid](gid_t g) { return g == gid && c.member; };
        groups.ProcessHasGroup = [&c, gid](gid_t g) { return g == gid && c.carried; };
        EXPECT_EQ(Text(usb, EACCES, {}, {}, groups),
                  QStringLiteral("Cannot open %1: Permission denied.").arg(usb) + c.advice)
            << c.name << " " << std::oct << c.mode << " member " << c.member << " carried " << c.carried;
    }
}

// Other failures give the system's text; a USB adapter's missing port while brltty runs names
// brltty, which claims such adapters as they are plugged in.
TEST_F(PortOpenFailureText, OtherFailuresGiveTheSystemsText)
{
    const QString gone = sys.PortDir() + QStringLiteral("/com34");
    sys.Link(sys.Path(QStringLiteral("dev/ttyUSB1")), gone); // its device has gone
    const QString missingAcm = sys.Path(QStringLiteral("dev/ttyACM1"));
    const QString vanished = QStringLiteral(" brltty (pid 77) is running and is known to take USB serial "
                                            "adapters as they are plugged in, so that no port appears for "
                                            "them: it is the likely cause.") +
                             kBrlttyAdvice;
    struct Case
    {
        QString path;
        int err;
        const char* running; // nullptr: nothing of note runs
        QString tail;
    };
    const QString absent = QStringLiteral("No such file or directory.");
    const Case cases[] = {
        {gone, ENOENT, nullptr, absent},
        {gone, ENOENT, "brltty", absent + vanished},
        {gone, ENOENT, "ModemManager", absent},
        {missingAcm, ENOENT, "brltty", absent},
        {usb, ENOTTY, "brltty", QStringLiteral("not a serial port.")},
        {usb, EIO, nullptr, QStringLiteral("Input/output error.")},
    };
    for (const Case& c : cases) {
        std::vector<FakeProcess> running;
        if (c.running)
            running.push_back({77, c.running, {}});
        EXPECT_EQ(Text(c.path, c.err, running), QStringLiteral("Cannot open %1: ").arg(c.path) + c.tail)
            << c.path.toStdString() << " " << c.err;
    }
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
