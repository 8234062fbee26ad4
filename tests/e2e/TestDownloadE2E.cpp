#include "bus/uKVMessages.h"
#include "cli/CliRunner.h"
#include "framework/AppIni.h"
#include "link/DevEUIPool.h"
#include "link/EhxImages.h"
#include "link/LinkCodes.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"
#include "support/Pty.h"
#include "support/SimProcess.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFlashSize = 0x1FE00;

// kv2907sim and `kv2907 download` on its pseudo-terminal.
class DownloadE2E : public ::testing::Test
{
protected:
    ~DownloadE2E() override { FreeMsgBuffers(); }

    QString Path(const QString& name) const { return files.filePath(name); }

    bool StartSim(const QStringList& args)
    {
        return sim.Start(QStringList{"--rate", "0", "--baud", "1000000", "--image-out", Path("flash.bin")} +
                         args);
    }

    QString WriteImageFile(uint32_t base, const QByteArray& data)
    {
        return WriteFile(files, QStringLiteral("fw.ehx"), EhxFor(base, data));
    }

    CliRun Download(const QString& fw, const QStringList& more = {})
    {
        // A time-out of 30 s unless the test gives its own.
        const QStringList timeout =
            more.contains(QStringLiteral("--timeout")) ? QStringList{} : QStringList{"--timeout", "30"};
        return RunCliOn(QStringList{"download", sim.DevicePath(), fw, "--baud", "1000000"} + timeout + more);
    }

    // The flash image the simulator writes when it ends.
    QByteArray FlashAfterExit()
    {
        sim.Stop();
        QFile file(Path("flash.bin"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList Lines(const CliRun& run) { return run.out.split('\n', Qt::SkipEmptyParts); }

    TempProgram program;
    QTemporaryDir files;
    TSimProcess sim;
};

TEST_F(DownloadE2E, FullImageAfterRebootArrivesByteForByte)
{
    CliRun run;
    // Everything but the last 16 bytes: a record that ends at the end of the image is not loaded.
    const QByteArray data = PatternBytes(kFlashSize - 16);
    ASSERT_TRUE(StartSim({"--report"}));
    {
        // The device runs its application (it is powered while a host has the line open).
        const int line = ::open(sim.DevicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(line, 0);
        EXPECT_TRUE(WaitUntil([&] { return !sim.Report().isEmpty(); }, 10000));
        run = Download(WriteImageFile(0, data), {"--reboot"});
        ::close(line);
    }
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const QStringList lines = Lines(run);
    EXPECT_TRUE(sim.HasNotice("RESTART"));
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"<< T2907V4monitor is gestart >>", "<< Aktief >>"}));
    EXPECT_EQ(lines.mid(2, 3), (QStringList{"<< Tx: ConnectAck >>", "<<  >>", "<< 0000000000000000 >>"}));
    EXPECT_TRUE(lines.contains("<< Rx: DevInfo: HWID=2907A1B2C3D4E5F6 >>"));
    EXPECT_TRUE(lines.contains("<< Bytes  130544[000000..01FDEF] >>"));
    EXPECT_EQ(lines.count("<< Tx: WriteApp >>"), 255);
    const qsizetype last = lines.indexOf("<< 01FC00 >>");
    ASSERT_GT(last, 0);
    // The device's last Ready is answered with Idle before the companion lets the line go.
    EXPECT_EQ(lines.mid(last + 1, 3),
              (QStringList{"<< Rx: Ready >>", "<< Tx: Idle >>", "<< Niet aktief >>"}));
    EXPECT_EQ(lines.last(), "Download finished: 0 Error answers of the device, 0 loader errors");
    EXPECT_EQ(FlashAfterExit(), Flashed(0, data));
}

TEST_F(DownloadE2E, SpoiledFramesAreReportedNotAnsweredAndTheDeviceTriesAgain)
{
    const QByteArray data = PatternBytes(0x800);
    ASSERT_TRUE(StartSim({"--boot", "--corrupt-every", "4"}));
    const CliRun run = Download(WriteImageFile(0x2000, data));
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const QStringList lines = Lines(run);
    const qsizetype bad = lines.indexOf("<< Error in rx message >>");
    ASSERT_GT(bad, 0);
    EXPECT_FALSE(lines.at(bad + 1).startsWith("<< Tx:")) << lines.at(bad + 1).toStdString();
    EXPECT_TRUE(sim.HasNotice("BOOT resend"));
    EXPECT_EQ(FlashAfterExit(), Flashed(0x2000, data));
}

// The download goes on after an Error answer, but its outcome counts it and the companion fails.
TEST_F(DownloadE2E, DeviceErrorIsShownAndTheDownloadGoesOnWithTheNextBlock)
{
    const QByteArray data = PatternBytes(0x800);
    ASSERT_TRUE(StartSim({"--boot", "--error-at", "0x200"}));
    const CliRun run = Download(WriteImageFile(0, data));
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Download finished: 1 Error answers of the device, 0 loader errors"))
        << run.err.toStdString();

    const QStringList lines = Lines(run);
    EXPECT_EQ(lines.count("<< Rx: Error >>"), 1);
    for (const char* addr : {"<< 000000 >>", "<< 000200 >>", "<< 000400 >>", "<< 000600 >>"})
        EXPECT_EQ(lines.count(addr), 1) << addr; // no block is sent twice
    QByteArray expected = Flashed(0, data);
    expected.replace(0x200, 0x200, QByteArray(0x200, '\xFF')); // the device did not take that one
    EXPECT_EQ(FlashAfterExit(), expected);
}

// Malformed lines of the firmware file are loader errors: the rest is written, and the companion
// fails with the count.
TEST_F(DownloadE2E, LoaderErrorsMakeTheDownloadFail)
{
    const QByteArray data = PatternBytes(0x400);
    ASSERT_TRUE(StartSim({"--boot"}));
    const QString fw = WriteFile(files, QStringLiteral("fw.ehx"), EhxFor(0x1000, data) + ":00GARBAGE\r\n");
    const CliRun run = Download(fw);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Download finished: 0 Error answers of the device, 1 loader errors"))
        << run.err.toStdString();
    EXPECT_EQ(FlashAfterExit(), Flashed(0x1000, data));
}

// Data at or past the end of the image is not sent; the companion says how much and fails, so a
// script never takes such a download for a complete one.
TEST_F(DownloadE2E, SkippedDataMakesTheDownloadFail)
{
    const QByteArray data = PatternBytes(0x400);
    ASSERT_TRUE(StartSim({"--boot"}));
    const QString fw = WriteFile(files, QStringLiteral("fw.ehx"), EhxFor(0x1FC00, data)); // ends past 0x1FE00
    const CliRun run = Download(fw);
    EXPECT_EQ(run.code, 1);
    // The record that ends exactly at the end of the image is skipped too (the loader's rule).
    EXPECT_TRUE(run.err.contains("528 bytes past the end of the image skipped")) << run.err.toStdString();
    EXPECT_EQ(FlashAfterExit(), Flashed(0x1FC00, data.left(0x1F0)));
}

// A pool that cannot give the device its DevEUI ends the download with the pool's error at
// once, not with a time-out.
TEST_F(DownloadE2E, CorruptPoolEndsTheDownloadWithItsError)
{
    QFile pool(DevEUIFileName());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pool).absolutePath()));
    ASSERT_TRUE(pool.open(QIODevice::WriteOnly));
    pool.write("Next=NOT-HEX\r\n");
    pool.close();
    ASSERT_TRUE(StartSim({"--boot"}));
    const CliRun run = Download(WriteImageFile(0, PatternBytes(0x400)), {"--timeout", "60"});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(run.err.contains("time-out")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("NOT-HEX")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("NOT-HEX")) << run.out.toStdString(); // the red line too
}

TEST_F(DownloadE2E, BannerDropsTheDownloadAndTheCompanionStartsItAgain)
{
    const QByteArray data = PatternBytes(0x800);
    ASSERT_TRUE(StartSim({"--boot", "--reboot-at", "0x400"}));
    const CliRun run = Download(WriteImageFile(0, data));
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const QStringList lines = Lines(run);
    EXPECT_EQ(lines.count("<< Tx: ConnectAck >>"), 2);
    EXPECT_EQ(lines.count("<< Errors 0 >>"), 2); // loaded again after the restart
    EXPECT_EQ(lines.count("<< 000000 >>"), 2);
    EXPECT_EQ(lines.count("<< 000600 >>"), 1);
    // Nothing was written between the restart and the new request.
    const qsizetype restart = lines.lastIndexOf("<< Tx: ConnectAck >>");
    EXPECT_LT(lines.indexOf("<< Errors 0 >>", restart), lines.indexOf("<< Tx: WriteApp >>", restart));
    EXPECT_TRUE(sim.HasNotice("BOOT reboot 000400"));
    EXPECT_EQ(FlashAfterExit(), Flashed(0, data));
}

TEST_F(DownloadE2E, ThreeStrayBytesBeforeEachFrameDoNotDisturbTheLink)
{
    const QByteArray data = PatternBytes(0x400);
    ASSERT_TRUE(StartSim({"--boot", "--stray", "3"}));
    const CliRun run = Download(WriteImageFile(0x1000, data));
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(FlashAfterExit(), Flashed(0x1000, data));
}

// A device still powering up misses the first reboot command: without a banner the command goes
// out once more, and the download runs.
TEST_F(DownloadE2E, RebootIsSentAgainWhenNoBannerFollows)
{
    const QByteArray data = PatternBytes(0x400);
    ASSERT_TRUE(StartSim({"--miss-resets", "1"}));
    const CliRun run = Download(WriteImageFile(0, data), {"--reboot"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(sim.Notices().count("RESTART missed"), 1);
    EXPECT_EQ(sim.Notices().count("RESTART"), 1);
    EXPECT_EQ(FlashAfterExit(), Flashed(0, data));
}

// A FIFO in place of the firmware file fails the download at once with the reason; nothing
// waits for a writer that never comes.
TEST_F(DownloadE2E, FifoInPlaceOfTheFileFailsAtOnce)
{
    const QString fifo = Path("fw.ehx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(StartSim({"--boot"}));
    const CliRun run = Download(fifo, {"--timeout", "600"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Cannot read firmware file %1: not a regular file").arg(fifo)))
        << run.err.toStdString();
}

// On a terminal, standard error shows the download's progress on one line, rewritten in place,
// and its outcome; standard output keeps the link's lines.
TEST_F(DownloadE2E, ProgressOnATerminal)
{
    TPty terminal;
    ASSERT_TRUE(terminal.Ok());
    QFile err;
    ASSERT_TRUE(err.open(terminal.Slave(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle));
    ASSERT_TRUE(StartSim({"--boot"}));
    const QString fw = WriteImageFile(0, PatternBytes(0x600));
    QByteArray outBytes;
    QBuffer out(&outBytes);
    out.open(QIODevice::WriteOnly);
    QBuffer in;
    in.open(QIODevice::ReadOnly);
    const int code = RunCli({"download", sim.DevicePath(), fw, "--baud", "1000000", "--timeout", "30"},
                            TCliIo{&in, &out, &err});
    EXPECT_EQ(code, 0);
    QByteArray shown; // all of it was written when the run returned: read up to the outcome
    EXPECT_TRUE(WaitUntil([&] {
        shown += terminal.Receive(4096, 10);
        return shown.contains("\rDownload complete: 3 blocks in ");
    })) << shown.toStdString();
    EXPECT_TRUE(shown.contains("\rDownload: ") && shown.contains(" of 3 blocks")) << shown.toStdString();
    EXPECT_FALSE(outBytes.contains("Download: ")); // progress only on the terminal
}

struct TFailCase
{
    const char* name;
    QStringList simArgs;
    QStringList cliArgs;
    bool missingFile;
    QString error;
};

class DownloadFails : public DownloadE2E, public ::testing::WithParamInterface<TFailCase>
{
};

TEST_P(DownloadFails, WithExitCodeOne)
{
    const TFailCase c = GetParam();
    ASSERT_TRUE(StartSim(c.simArgs));
    const QString fw = c.missingFile ? Path("missing.ehx")
                                     : WriteFile(files, QStringLiteral("eof.ehx"), EofRecord() + "\r\n");
    const CliRun run = Download(fw, c.cliArgs);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFails,
    ::testing::Values(TFailCase{"NoBanner", {}, {"--timeout", "0.5"}, false, "time-out"},
                      TFailCase{"Unreadable", {"--boot"}, {}, true, "cannot load"},
                      TFailCase{"NothingToSend", {"--boot"}, {}, false, "holds nothing to send"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DownloadE2E, LostPortEndsTheDownload)
{
    ASSERT_TRUE(StartSim({"--boot", "--baud", "115200"}));
    const QString fw = WriteImageFile(0, PatternBytes(0x10000));
    const QString path = sim.DevicePath();
    auto result = std::async(std::launch::async, [&] {
        return RunCliOn({"download", path, fw, "--baud", "115200", "--timeout", "30"});
    });
    ASSERT_TRUE(WaitUntil([&] { return sim.HasNotice("BOOT write 000400"); }, 10000));
    sim.Stop();
    const CliRun run = result.get();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("lost the port")) << run.err.toStdString();
}

// With --reconnect a device that goes away mid-download is waited for at its port; the same
// device back there starts the link again and gets the whole file.
TEST_F(DownloadE2E, ReconnectWaitsForTheDeviceAndDownloadsAgain)
{
    const QString portDir = Path("ports");
    ASSERT_TRUE(QDir().mkpath(portDir));
    AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), portDir);
    const QString com12 = portDir + QStringLiteral("/com12");
    ASSERT_TRUE(StartSim({"--boot", "--baud", "115200", "--link", com12}));
    const QByteArray data = PatternBytes(0x10000);
    const QString fw = WriteImageFile(0, data);
    auto result = std::async(std::launch::async, [&] {
        return RunCliOn({"download", "Com12", fw, "--baud", "115200", "--timeout", "60", "--reconnect"});
    });
    ASSERT_TRUE(WaitUntil([&] { return sim.HasNotice("BOOT write 000400"); }, 10000));
    sim.Stop();
    TSimProcess again;
    ASSERT_TRUE(again.Start(
        {"--boot", "--rate", "0", "--baud", "115200", "--link", com12, "--image-out", Path("again.bin")}));
    const CliRun run = result.get();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("kv2907 download: Com12 went away; waiting for it"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("kv2907 download: Com12 is back")) << run.err.toStdString();
    again.Stop();
    EXPECT_EQ(ReadBytes(Path("again.bin")), Flashed(0, data));
}

// The monitor thread as the terminal window drives it: when the device leaves its bootloader
// and writes text again, the link falls back to text mode and the text reaches the text side.
TEST(DownloadE2EText, DeviceReturningToTextBringsTheHostBackToTextMode)
{
    TempProgram program;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot", "--app-after", "2", "--rate", "20", "--baud", "115200"}));
    TComport port('A');
    ASSERT_TRUE(port.ConnectDevice(sim.DevicePath(), 115200, 8, 'N'));
    {
        TKVThreadPtr<T2907V4monitor> mon = MakeKVThread<T2907V4monitor>(&port);
        mon->SetActive(true);
        QByteArray text;
        bool framed = false;
        const auto pump = [&] {
            uint8_t b;
            while (mon->TakeTextByte(b))
                text += char(b);
            framed = framed || mon->ComActive();
            return framed && !mon->ComActive() && text.contains("HWID_");
        };
        EXPECT_TRUE(WaitUntil(pump, 10000)) << text.toStdString();
        EXPECT_TRUE(sim.HasNotice("BOOT app"));
    }
    port.Disconnect();
    FreeMsgBuffers();
}

} // namespace

// The simulator's --image-out onto a FIFO: refused and said, the FIFO left as it is.
TEST(DownloadE2ESim, ImageGoesOnlyToARegularFileOrANewPath)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("image"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot", "--image-out", fifo}));
    sim.Stop();
    EXPECT_TRUE(
        sim.Notices().contains(QStringLiteral("BOOT Cannot write image %1: not a regular file").arg(fifo)))
        << sim.Notices().join('\n').toStdString();
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
