/*
 * Tests the capture subcommand against a pseudo-terminal that stands in for a serial device. A
 * helper thread waits until the capture has really opened the device, then sends bytes, closes the
 * device, or swaps it for another one, while RunCliOn blocks the test thread for the capture's run
 * time. The tests then compare the byte count on stdout, the output file's contents, the messages
 * on stderr and the exit code. Port names such as Com12 are resolved through a port folder set in
 * the application ini file and filled with links to the pty.
 */
#include "CliRunner.h"
#include "bus/uKVMessages.h"
#include "framework/AppIni.h"
#include "support/DeviceHolder.h"
#include "support/Pty.h"
#include "support/TempProgram.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class CmdCapture : public ::testing::Test
{
protected:
    // Runs before the members pty and program are destroyed.
    ~CmdCapture() override { FreeMsgBuffers(); }

    // Gives 256 × times bytes, each value once per round. For example, 100 rounds make 25600
    // bytes, the count expected below.
    static QByteArray AllByteValues(int times)
    {
        QByteArray bytes;
        for (int t = 0; t < times; ++t)
            for (int b = 0; b < 256; ++b)
                bytes.append(char(b));
        return bytes;
    }

    // Descriptors of this process open on the device end of p; the test keeps one itself.
    static int OpenCount(const TPty& p)
    {
        int count = 0;
        // Each entry under /proc/self/fd is a symlink to whatever that descriptor has open, so it
        // is compared with the pty's path.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        // System keeps links whose targets are devices, which AllEntries alone would leave out.
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(fds.filePath(fd)) == p.Path())
                ++count;
        return count;
    }

    // Waits until the capture has opened the device at p and kept it open for a moment, so that
    // what the device sends next comes after the open and its purge of old input. (A probe, as
    // the reconnect watcher makes, opens the device for an instant only; probing here would also
    // take the lock the capture's open needs.)
    static bool WaitUntilHeld(const TPty& p)
    {
        // The threshold is 2 because the test's own descriptor on the device already counts as
        // one.
        const auto opened = [&p] { return OpenCount(p) >= 2; };
        return WaitUntil(
            [&] {
                if (!opened())
                    return false;
                // Checking again after 100 ms makes a brief open, such as a probe, not count as
                // holding the device.
                QThread::msleep(100);
                return opened();
            },
            5000);
    }

    // Runs the capture while the device sends data in small pieces.
    CliRun CaptureWhileSending(const QStringList& args, const QByteArray& data)
    {
        std::thread device([&] {
            // If the capture never holds the device within 5 s, nothing is sent and the test fails
            // on the byte comparison.
            if (!WaitUntilHeld(pty))
                return;
            // The data goes out in 1024-byte pieces with a 2 ms gap. For example, 25600 bytes make
            // 25 pieces.
            for (qsizetype at = 0; at < data.size(); at += 1024) {
                pty.Send(data.mid(at, 1024));
                QThread::msleep(2);
            }
        });
        // Blocks for the capture's --seconds while the device thread sends.
        const CliRun run = RunCliOn(args);
        // The thread uses data and pty by reference, so it must be joined before they can go out
        // of scope.
        device.join();
        return run;
    }

    static QByteArray FileBytes(const QString& path)
    {
        QFile f(path);
        // A missing file gives a marker that cannot equal any expected content, rather than an
        // empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TempProgram program;
    TPty pty;
    // program is declared before out, so it is already built when out asks it for a path.
    QString out = program.Path(QStringLiteral("capture.bin"));
};

} // namespace

TEST_F(CmdCapture, WritesEveryByteReadToTheFile)
{
    const QByteArray data = AllByteValues(100);
    const CliRun run = CaptureWhileSending({QStringLiteral("capture"), pty.Path(), QStringLiteral("--baud"),
                                            QStringLiteral("1000000"), QStringLiteral("--seconds"),
                                            QStringLiteral("1.5"), QStringLiteral("--out"), out},
                                           data);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Standard output holds only the number of bytes captured.
    EXPECT_EQ(run.out, QStringLiteral("25600\n"));
    EXPECT_TRUE(FileBytes(out) == data);
}

TEST_F(CmdCapture, OpensAPortOfThePortFolderByName)
{
    const QString portDir = program.Path(QStringLiteral("ports"));
    QDir().mkpath(portDir);
    // The link named com12 in the port folder is what the name Com12 reaches once PortDir points
    // at the folder.
    ASSERT_TRUE(QFile::link(pty.Path(), portDir + QStringLiteral("/com12")));
    AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), portDir);

    const CliRun run = CaptureWhileSending(
        {QStringLiteral("capture"), QStringLiteral("Com12"), QStringLiteral("--baud"), QStringLiteral("9600"),
         QStringLiteral("--seconds"), QStringLiteral("0.5"), QStringLiteral("--out"), out},
        "hello\r\n");
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("7\n"));
    EXPECT_EQ(FileBytes(out), QByteArray("hello\r\n"));
}

// A device that goes away ends the capture early with a failure, keeping what came.
TEST_F(CmdCapture, StopsWhenTheDeviceGoesAway)
{
    // Sends three bytes and then closes the device 20 ms later, long before the 30-second capture
    // would end.
    std::thread device([&] {
        if (!WaitUntilHeld(pty))
            return;
        pty.Send("bye");
        QThread::msleep(20);
        pty.CloseMaster();
    });
    const CliRun run =
        RunCliOn({QStringLiteral("capture"), pty.Path(), QStringLiteral("--baud"), QStringLiteral("9600"),
                  QStringLiteral("--seconds"), QStringLiteral("30"), QStringLiteral("--out"), out});
    device.join();
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    // Even on failure, stdout reports the bytes captured, and the file keeps them.
    EXPECT_EQ(run.out, QStringLiteral("3\n"));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("%1 went away after 3 bytes; they are kept in %2").arg(pty.Path(), out)))
        << run.err.toStdString();
    EXPECT_EQ(FileBytes(out), QByteArray("bye"));
}

// With --reconnect the capture waits for the same device and goes on once it is back at its port.
// The capture runs long enough for a slow (sanitized, loaded) reopen to be over well before its end.
TEST_F(CmdCapture, ReconnectWaitsForTheSameDevice)
{
    const QString portDir = program.Path(QStringLiteral("ports"));
    QDir().mkpath(portDir);
    const QString com12 = portDir + QStringLiteral("/com12");
    ASSERT_TRUE(QFile::link(pty.Path(), com12));
    AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), portDir);
    TPty again;
    std::atomic<bool> sentAgain{false};
    std::thread device([&] {
        auto sendWhenHeld = [](const TPty& p, const QByteArray& bytes) {
            return WaitUntilHeld(p) && p.Send(bytes);
        };
        if (!sendWhenHeld(pty, "one"))
            return;
        // The link is removed after the device closes, so the port is really gone until the new
        // pty is linked under the same name 300 ms later.
        QThread::msleep(50);
        pty.CloseMaster();
        QFile::remove(com12);
        QThread::msleep(300);
        // sentAgain stays false if the link fails or the capture never reopens the port. The
        // ASSERT below then stops before the other checks.
        if (QFile::link(again.Path(), com12))
            sentAgain = sendWhenHeld(again, "two");
    });
    const CliRun run = RunCliOn({QStringLiteral("capture"), QStringLiteral("Com12"), QStringLiteral("--baud"),
                                 QStringLiteral("9600"), QStringLiteral("--seconds"), QStringLiteral("5"),
                                 QStringLiteral("--out"), out, QStringLiteral("--reconnect")});
    device.join();
    ASSERT_TRUE(sentAgain);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The count and file cover both devices: 3 bytes from the first and 3 from the second.
    EXPECT_EQ(run.out, QStringLiteral("6\n"));
    EXPECT_EQ(FileBytes(out), QByteArray("onetwo"));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Com12 went away after 3 bytes; waiting for it")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Com12 is back"))) << run.err.toStdString();
}

// A port it may not open: the reason, as the tool's box gives it.
TEST_F(CmdCapture, SaysWhyAPortCannotBeOpened)
{
    // Keeping the pty held makes the capture's open fail with a reason that names the holder.
    TDeviceHolder holder(pty.Path());
    ASSERT_TRUE(holder.Held());
    const CliRun run =
        RunCliOn({QStringLiteral("capture"), pty.Path(), QStringLiteral("--baud"), QStringLiteral("9600"),
                  QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--out"), out});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("kv2907 capture: Cannot open %1: in use by ").arg(pty.Path())))
        << run.err.toStdString();
    // When the open fails, no output file is left behind.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CmdCapture, BadArgumentsAndPorts)
{
    struct Case
    {
        QStringList args;
        // 2 for argument faults, 1 when the port cannot be opened.
        int code;
        const char* err;
    };
    const QString missing = program.Path(QStringLiteral("nothing-here"));
    const Case cases[] = {
        {{QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--seconds"), QStringLiteral("1"),
          QStringLiteral("--out"), out},
         2,
         "PORT is missing"},
        {{pty.Path(), QStringLiteral("--baud"), QStringLiteral("fast"), QStringLiteral("--seconds"),
          QStringLiteral("1"), QStringLiteral("--out"), out},
         2,
         "--baud needs a whole number from 1 to 100000000, not \"fast\""},
        {{pty.Path(), QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--seconds"),
          QStringLiteral("-1"), QStringLiteral("--out"), out},
         2,
         "--seconds needs a number from 0.001 to 86400, not \"-1\""},
        {{missing, QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--seconds"),
          QStringLiteral("1"), QStringLiteral("--out"), out},
         1,
         "Cannot open"},
        {{QStringLiteral("Com7"), QStringLiteral("--baud"), QStringLiteral("9600"),
          QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--out"), out,
          QStringLiteral("extra")},
         2,
         "too many arguments"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCliOn(QStringList{QStringLiteral("capture")} + c.args);
        EXPECT_EQ(run.code, c.code) << c.err;
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.err))) << run.err.toStdString();
    }
    // No case, whether a usage fault or an open failure, creates the output file.
    EXPECT_FALSE(QFile::exists(out));
}
