#include "FakeSystem.h"
#include "serial/ReconnectWatcher.h"
#include "support/DeviceHolder.h"
#include "support/Pty.h"
#include "support/Wait.h"

#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

class ReconnectWatcher : public ::testing::Test
{
protected:
    QString Com(int n) const { return sys.PortDir() + QStringLiteral("/com%1").arg(n); }

    // Plugs a pseudo-terminal in as com<n>, made to look like a USB adapter with serial number
    // serial (none when empty) in the fake sysfs.
    TPty& Plug(int n, const QByteArray& serial)
    {
        ptys.push_back(std::make_unique<TPty>());
        TPty& pty = *ptys.back();
        EXPECT_TRUE(pty.Ok());
        if (!serial.isEmpty())
            sys.AddUsbTty(QFileInfo(pty.Path()).fileName(), {"0403", "6001", "FTDI", "FT232R", serial});
        sys.Link(pty.Path(), Com(n));
        return pty;
    }

    TPortIdentity Identity(int n) const { return ReadPortIdentity(Com(n), sys.PortDir(), sys.Roots()); }

    std::optional<TPortEntry> Find(const TPortIdentity& wanted) const
    {
        return TReconnectWatcher::FindPort(wanted, sys.PortDir(), sys.Roots());
    }

    TFakeSystem sys;
    std::vector<std::unique_ptr<TPty>> ptys;
};

} // namespace

TEST_F(ReconnectWatcher, FindsTheSameDeviceAndNeverAnother)
{
    // Without a serial number: only the same path.
    Plug(1, {});
    const TPortIdentity plain = Identity(1);
    QFile::remove(Com(1));
    Plug(2, {}); // another device at another path
    EXPECT_FALSE(Find(plain));
    Plug(1, {}); // back at its path
    ASSERT_TRUE(Find(plain));
    EXPECT_EQ(Find(plain)->Number, 1);

    // With a serial number: wherever it appears, never another unit at its old place.
    Plug(3, "A10KZP1B");
    const TPortIdentity usb = Identity(3);
    QFile::remove(Com(3));
    Plug(3, "B77"); // another unit where it was
    EXPECT_FALSE(Find(usb));
    Plug(5, "A10KZP1B"); // re-enumerated under another name
    ASSERT_TRUE(Find(usb));
    EXPECT_EQ(Find(usb)->Number, 5);
}

TEST_F(ReconnectWatcher, WaitsWhileAnotherProgramHoldsTheDevice)
{
    TPty& pty = Plug(1, {});
    const TPortIdentity wanted = Identity(1);
    {
        TDeviceHolder holder(pty.Path());
        ASSERT_TRUE(holder.Held());
        EXPECT_FALSE(Find(wanted));
    }
    EXPECT_TRUE(Find(wanted));
}

// The watch calls back on its thread until the owner says it reopened the port, then ends.
TEST_F(ReconnectWatcher, OffersTheDeviceUntilTheOwnerTookIt)
{
    Plug(1, {});
    const TPortIdentity wanted = Identity(1);
    QFile::remove(Com(1));

    std::atomic<int> offers{0};
    std::mutex lock;
    std::vector<int> offered;
    TReconnectWatcher watcher(
        wanted, sys.PortDir(),
        [&](const TPortEntry& port) {
            std::lock_guard guard(lock);
            offered.push_back(port.Number);
            return ++offers >= 2; // the first try fails, as when someone took it for a moment
        },
        sys.Roots(), 10);
    Plug(1, {});
    ASSERT_TRUE(WaitUntil([&] { return watcher.Finished(); }, 5000));
    std::lock_guard guard(lock);
    EXPECT_EQ(offered, (std::vector<int>{1, 1}));
}
