#include "serial/PortHolders.h"
#include "support/Pty.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

// The system's own lock table: a lock on a terminal is found with the process that took it, and
// gone once released.
TEST(PortHolders, LockTableNamesTheProcessHoldingALock)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString self = QString::fromUtf8(comm.readAll()).trimmed();

    EXPECT_TRUE(ProcessesLocking(pty.Path()).empty());
    ASSERT_EQ(::flock(pty.Slave(), LOCK_EX | LOCK_NB), 0);
    const std::vector<TProcessInfo> holders = ProcessesLocking(pty.Path());
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].Pid, ::getpid());
    EXPECT_EQ(holders[0].Name, self);
    ASSERT_EQ(::flock(pty.Slave(), LOCK_UN), 0);
    EXPECT_TRUE(ProcessesLocking(pty.Path()).empty());
}
