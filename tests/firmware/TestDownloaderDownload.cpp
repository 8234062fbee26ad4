// A full download through the downloader window against kv2907sim --boot on a pseudo-terminal,
// with the program's four windows as main makes them: the panels show the device, the progress
// bar reaches its end, the status bar says it completed, and the simulated flash holds the file's
// image byte for byte, and the station record has the unit's line; again after the window was
// closed with its close box and shown again, and once more with a record that cannot be written.
#include "app/StationLog.h"
#include "app/ToolWindows.h"
#include "firmware/DownloaderFixture.h"
#include "framework/AppIni.h"
#include "framework/Colors.h"
#include "link/EhxImages.h"
#include "support/SimProcess.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/MapCombobox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

namespace {

class DownloaderDownload : public WindowTest
{
protected:
    ~DownloaderDownload() override
    {
        if (tool)
            tool->form22.close();
        tool.reset();
    }

    // Com1 of a port folder leads to the simulator, opened at start.
    void StorePort()
    {
        const QString ports = program.Path(QStringLiteral("ports"));
        ASSERT_TRUE(QDir().mkpath(ports));
        ASSERT_TRUE(QFile::link(sim.DevicePath(), ports + QStringLiteral("/com1")));
        const QString com = QStringLiteral("ComportA");
        AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), ports);
        AppIni().WriteString(com, QStringLiteral("Port"), QStringLiteral("Com1"));
        AppIni().WriteString(com, QStringLiteral("Baud"), QStringLiteral("115200"));
        AppIni().WriteBool(com, QStringLiteral("Open"), true);
        AppIni().WriteInteger(QStringLiteral("KeysTool"), QStringLiteral("ListenPort"), 0);
    }

    template <typename W>
    W* Find(const char* name)
    {
        return WindowTest::Find<W>(&tool->downloader, name);
    }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }

    // Runs the terminal window's receive pump until condition holds (bounded).
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return WaitUntil(
            [&] {
                tool->form22.Timer1Timer();
                return condition();
            },
            timeoutMs);
    }

    int Count(const char* notice)
    {
        int n = 0;
        for (const QString& line : sim.Notices())
            n += line.startsWith(QLatin1String(notice)) ? 1 : 0;
        return n;
    }

    bool ConnectedAfterLastBanner()
    {
        bool connected = false;
        for (const QString& line : sim.Notices()) {
            if (line.startsWith(QLatin1String("BOOT banner")))
                connected = false;
            else if (line.startsWith(QLatin1String("BOOT connected")))
                connected = true;
        }
        return connected;
    }

    // The DevEUI the link gave the device's HWID from the pool.
    QString DevEui() const
    {
        const auto eui = quint64(tool->session.Monitor()->DevEUI());
        return QString::number(eui, 16).toUpper().rightJustified(16, QLatin1Char('0'));
    }

    // The station record has one more line, the passed line of the unit that got data index file:
    // hwid, deveui, firmware, its SHA-256, outcome, reason.
    void ExpectRecorded(int file)
    {
        const QString name = tool->downloader.Folder().Files().at(file).filename;
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(ReadBytes(files.filePath(name)), QCryptographicHash::Sha256).toHex());
        // The line is written on a worker.
        QStringList lines;
        ++recorded;
        WaitUntil([&] {
            lines = ReadText(TStationLog::DefaultFileName()).split('\n', Qt::SkipEmptyParts);
            return lines.size() > recorded;
        });
        ASSERT_EQ(lines.size(), recorded + 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.first(), TStationLog::Header());
        const QStringList f = lines.last().split(',');
        ASSERT_EQ(f.size(), 14) << lines.last().toStdString();
        EXPECT_EQ(QStringList({f[3], f[4], f[5], f[6], f[12], f[13]}).join(',').toStdString(),
                  QStringList({"2907A1B2C3D4E5F6", DevEui(), name, sha, "PASS", ""}).join(',').toStdString());
    }

    QByteArray Flash() const { return ReadBytes(files.filePath(QStringLiteral("flash.bin"))); }

    // Shows the downloader, restarts the device into its bootloader (the terminal window's
    // "Reboot"), downloads the file of data index file and waits for the outcome and the flash.
    void DownloadThroughTheWindow(int file, const QByteArray& expected)
    {
        tool->downloader.show();
        const int banners = Count("BOOT banner");
        tool->form22.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        // The link is up once the device has taken ConnectAck after its latest banner.
        ASSERT_TRUE(PumpUntil([&] { return Count("BOOT banner") > banners && ConnectedAfterLastBanner(); }))
            << sim.Notices().join('\n').toStdString();
        ASSERT_TRUE(PumpUntil([&] { return Text("pnHWID") == "  2907A1B2C3D4E5F6"; }))
            << Text("pnHWID").toStdString();
        ASSERT_TRUE(PumpUntil([&] {
            return tool->session.Monitor()->DevEUI() != 0 && Text("pnDevEUI") == "  " + DevEui();
        })) << Text("pnDevEUI").toStdString();
        SelectData(Find<TKVListBox>("lbHexfileInfo"), file);
        Find<QPushButton>("btnDownload")->click();

        auto* status = Find<QLabel>("pnDownloadStatus");
        ASSERT_TRUE(
            WaitUntil([&] { return status->text().startsWith("Download complete: 16 blocks in "); }, 30000))
            << status->text().toStdString();
        auto* bar = Find<QProgressBar>("ProgressBar1");
        EXPECT_EQ(bar->maximum(), 16);
        EXPECT_EQ(bar->value(), 16);
        // The device writes its flash when the host answers the last Ready with Idle.
        EXPECT_TRUE(WaitUntil([&] { return Flash() == expected; }, 10000));
    }

    QTemporaryDir files;
    int recorded = 0; // lines of the station record so far
    TSimProcess sim;
    std::unique_ptr<TToolWindows> tool;
};

TEST_F(DownloaderDownload, FullDownloadAgainAfterTheCloseBox)
{
    const QByteArray first = PatternBytes(16 * 512, 1);
    const QByteArray second = PatternBytes(16 * 512, 2);
    WriteFile(files, QStringLiteral("first.ehx"), EhxFor(0, first));
    WriteFile(files, QStringLiteral("second.ehx"), EhxFor(0x4000, second));
    ASSERT_TRUE(sim.Start({"--boot", "--boot-wait", "60000", "--rate", "0", "--baud", "115200", "--image-out",
                           files.filePath(QStringLiteral("flash.bin"))}));
    StorePort();
    tool = std::make_unique<TToolWindows>();
    tool->form22.show();
    tool->downloader.show();
    Find<TMapCombobox>("mcbFirmwareMap")->SetNewMap(files.path());
    const TFirmwareFolder& folder = tool->downloader.Folder();
    ASSERT_TRUE(WaitUntil([&] { return folder.Count() == 2; }));
    const int firstInx = folder.Files().at(0).filename == "first.ehx" ? 0 : 1;

    DownloadThroughTheWindow(firstInx, Flashed(0, first));
    ExpectRecorded(firstInx);

    EXPECT_TRUE(tool->downloader.close());
    EXPECT_FALSE(tool->session.Monitor()->Active());
    const QByteArray both = Flashed(0, first).replace(0x4000, second.size(), second);
    DownloadThroughTheWindow(1 - firstInx, both);
    ExpectRecorded(1 - firstInx);

    // A station record that cannot be written (a folder in its place) is a red line in the log;
    // the download itself is not affected.
    const QString record = TStationLog::DefaultFileName();
    ASSERT_TRUE(QFile::remove(record));
    ASSERT_TRUE(QDir().mkdir(record));
    DownloadThroughTheWindow(firstInx, both);
    auto* log = Find<TMemoPane>("edLog");
    QList<uint32_t> colours; // of the lines that say so
    WaitUntil([&] {
        colours.clear();
        for (int i = 0; i < log->LineCount(); ++i)
            if (log->LineText(i).startsWith("Cannot write " + record))
                colours.append(log->LineColor(i));
        return !colours.isEmpty();
    });
    EXPECT_EQ(colours, QList<uint32_t>({clRed})) << Lines(log).join('\n').toStdString();
}

} // namespace
