/*
 * Tests KvLibStartup and KvLibShutdown with the time and public-IP services pointed at loopback
 * ports that give no answer. The first test checks what start-up sets up, and that shutdown
 * reports a lock left unreleased. The second test replaces the start-up hooks to show that a
 * hand-over to a running instance ends start-up before the language is loaded. Both tests restore
 * the global state they changed.
 */
#include "PrivateRuntimeDir.h"
#include "framework/ActivityCounters.h"
#include "framework/AppIni.h"
#include "framework/DebugMode.h"
#include "framework/FileLock.h"
#include "framework/GetGlobalIP.h"
#include "framework/LibLifecycle.h"
#include "framework/MachineIdentity.h"
#include "framework/MachineInfo.h"
#include "framework/MessageBoxHook.h"
#include "framework/TimeServer.h"
#include "support/TempProgram.h"

#include <QTcpServer>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Settings that send the time and public-IP services to loopback ports nobody listens on: the
// program as it is with no network at all.
void PointServicesNowhere()
{
    // Binding to port 0 picks a free port, and both sockets close when the function returns.
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
    AppIni().WriteString("TimeServer", "Host1", "127.0.0.1");
    AppIni().WriteString("TimeServer", "Host2", "127.0.0.1");
    AppIni().WriteInteger("TimeServer", "Port", udp.localPort());
    AppIni().WriteString("sys", "globalIPServer",
                         QStringLiteral("http://127.0.0.1:%1").arg(tcp.serverPort()));
}

} // namespace

TEST(LibLifecycle, StartsAndEndsWithoutNetwork)
{
    TempProgram program(QStringLiteral("Tool.exe"));
    PrivateRuntimeDir runtime;
    PointServicesNowhere();
    QStringList boxes;
    SetMessageBoxHook([&](const QString& title, const QString& text) { boxes << title << text; });
    // One key is counted before start-up, and KeyCount must read 0 after it.
    CountKey();

    ASSERT_TRUE(KvLibStartup());
    EXPECT_TRUE(DebugMode.load());
    EXPECT_EQ(FileLockCount(), 0);
    EXPECT_EQ(KeyCount(), 0);
    EXPECT_TRUE(StartTime().isValid());
    EXPECT_FALSE(VolumeSerial().isEmpty());
    EXPECT_TRUE(MachineInfo().startsWith("e=" + program.Path("Tool.exe") + "\t"));
    // With no time server answering, ServerNow stays within two seconds of the local clock.
    EXPECT_LE(qAbs(ServerNow().secsTo(QDateTime::currentDateTime())), 2);

    // A lock taken and still held at shutdown.
    const TLockHandle forgotten = FileLock(program.Path("data.txt"));
    KvLibShutdown(); // stops the public-IP lookup the record started and the time thread
    // Shutdown reports the unbalanced counts in one box: none for FSCreate and one for FileLock.
    EXPECT_EQ(boxes, QStringList({"Fout in code", "FSCreate/FSFree = 0\r\nFileLock/FileUnlock = 1"}));

    // Puts the shared state back for later tests.
    FileUnlock(forgotten);
    SetMessageBoxHook(nullptr);
    ClearGlobalIPStop();
    DebugMode = false;
}

TEST(LibLifecycle, AHandOverEndsStartUpBeforeTheLaterSteps)
{
    TempProgram program(QStringLiteral("Tool.exe"));
    PointServicesNowhere();
    QStringList steps;
    LibHooks().handedToRunningInstance = [&] {
        steps << "handover";
        return true;
    };
    LibHooks().loadLanguage = [&] { steps << "language"; };

    // A hand-over makes KvLibStartup return false after only the hand-over hook ran, with debug
    // mode already on.
    EXPECT_FALSE(KvLibStartup());
    EXPECT_EQ(steps, QStringList({"handover"}));
    EXPECT_TRUE(DebugMode.load());

    // The time thread was already started, so it is stopped here, and the hooks are reset to their
    // defaults.
    StopTimeThread();
    LibHooks() = TLibHooks();
    DebugMode = false;
}
