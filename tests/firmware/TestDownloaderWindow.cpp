// The downloader window offscreen: its list of a folder that changes under it, the selection and
// "Download", the monitor's records in its panels and log, however the window was closed.
#include "firmware/DownloaderFixture.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/FolderWatch.h"
#include "firmware/fDownloader.h"
#include "link/HexFiles.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"
#include "support/Pty.h"
#include "support/Wait.h"
#include "widgets/MapCombobox.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace {

class DownloaderWindow : public WindowTest
{
protected:
    DownloaderWindow()
    {
        main = std::make_unique<TKVForm>(QStringLiteral("Form22"));
        downloader = std::make_unique<TfrmDownloader>();
        main->show(); // the first show of the main window initialises the other windows
    }
    ~DownloaderWindow() override
    {
        downloader.reset();
        monitor.reset();
        main.reset();
    }

    // A monitor thread on a port that is never opened.
    void GiveMonitor()
    {
        port = std::make_unique<TComport>('A');
        monitor = MakeKVThread<T2907V4monitor>(port.get());
        downloader->SetMonitor(monitor.get());
    }

    template <typename W>
    W* Find(const char* name)
    {
        return WindowTest::Find<W>(downloader.get(), name);
    }
    TKVListBox* List() { return Find<TKVListBox>("lbHexfileInfo"); }
    QStringList Column(int c) { return WindowTest::Column(List(), c); }
    QPushButton* Download() { return Find<QPushButton>("btnDownload"); }
    QString LongDescr() { return Find<QPlainTextEdit>("edLongDescr")->toPlainText(); }
    void ChooseFolder() { Find<TMapCombobox>("mcbFirmwareMap")->SetNewMap(dir.path()); }
    // The passes over the folder asked for so far have been shown (bounded).
    bool FolderShown()
    {
        return WaitUntil([&] { return !downloader->FolderReading(); });
    }

    QTemporaryDir dir;
    std::unique_ptr<TKVForm> main;
    std::unique_ptr<TComport> port;
    TKVThreadPtr<T2907V4monitor> monitor;
    std::unique_ptr<TfrmDownloader> downloader;
};

TEST_F(DownloaderWindow, ListFollowsTheFolderWhileShown)
{
    WriteFirmware(dir, QStringLiteral("a.ehx"), "HV4\r\nF1.0\r\nSfirst\r\n|line one\r\n|line two\r\n", kWhen);
    downloader->show();
    ChooseFolder();
    ASSERT_TRUE(FolderShown());
    EXPECT_EQ(Column(2), QStringList{"a"});
    EXPECT_EQ(Column(3), QStringList{"04/03/2026 05:06:07"});
    EXPECT_EQ(List()->SelectedX(), 0);
    EXPECT_TRUE(Download()->isEnabled());
    EXPECT_EQ(LongDescr(), "line one\nline two");

    // A new file appears, a file overwritten with a new time stamp is read again.
    WriteFirmware(dir, QStringLiteral("b.ehx"), "HV4\r\nF2.0\r\nSsecond\r\n", kWhen);
    EXPECT_TRUE(WaitUntil([&] { return Column(2).size() == 2; })) << Column(2).join(',').toStdString();
    WriteFirmware(dir, QStringLiteral("a.ehx"), "HV4\r\nF1.1\r\nSrewritten\r\n|new\r\n", kWhen.addSecs(3600));
    EXPECT_TRUE(WaitUntil([&] { return Column(4).contains("rewritten"); }))
        << Column(4).join(',').toStdString();
    EXPECT_TRUE(Column(3).contains("04/03/2026 06:06:07"));
    SelectData(List(), 0);
    EXPECT_EQ(LongDescr(), "new");

    // A file that went stays listed until the folder is read again (shown again).
    ASSERT_TRUE(QFile::remove(dir.filePath("b.ehx")));
    downloader->Timer1Timer();
    ASSERT_TRUE(FolderShown());
    EXPECT_EQ(Column(2).size(), 2);
    downloader->hide();
    downloader->show();
    ASSERT_TRUE(FolderShown());
    EXPECT_EQ(Column(2), QStringList{"a"});
}

// While hidden the folder is not watched; showing the window reads it whole.
TEST_F(DownloaderWindow, HiddenWindowWatchesNothing)
{
    downloader->show();
    ChooseFolder();
    downloader->hide();
    EXPECT_FALSE(downloader->Watch().Active());
    EXPECT_TRUE(downloader->Watch().Watched().isEmpty());
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Sa\r\n", kWhen);
    downloader->show();
    EXPECT_TRUE(downloader->Watch().Active());
    ASSERT_TRUE(FolderShown());
    EXPECT_EQ(Column(4), QStringList{"a"});
}

// An empty folder: no rows, no description, "Download" disabled and doing nothing.
TEST_F(DownloaderWindow, DownloadWithNothingSelectedDoesNothing)
{
    GiveMonitor();
    downloader->show();
    ChooseFolder();
    ASSERT_TRUE(FolderShown());
    EXPECT_EQ(List()->Count(), 0);
    EXPECT_FALSE(Download()->isEnabled());
    EXPECT_EQ(LongDescr(), "");
    downloader->btnDownloadClick();
    EXPECT_EQ(monitor->DownloadStatus(), TDownloadStatus::None);

    // With a file selected, the request goes to the monitor thread.
    WriteFirmware(dir, QStringLiteral("fw.ehx"), HexRecord(0, 0, "\x01") + "\r\n", kWhen);
    downloader->Timer1Timer();
    ASSERT_TRUE(FolderShown());
    ASSERT_TRUE(Download()->isEnabled());
    Download()->click();
    EXPECT_NE(monitor->DownloadStatus(), TDownloadStatus::None);
}

// The monitor thread runs exactly while the window is shown, however it is hidden.
TEST_F(DownloaderWindow, MonitorIsActiveWhileShown)
{
    GiveMonitor();
    EXPECT_FALSE(monitor->Active());
    downloader->show();
    EXPECT_TRUE(monitor->Active());
    downloader->hide();
    EXPECT_FALSE(monitor->Active());
    downloader->show();
    EXPECT_TRUE(downloader->close());
    EXPECT_FALSE(monitor->Active());
}

// The terminal window's "Downloader" button: down shows the window, up hides it, and the close box
// lets it up.
TEST_F(DownloaderWindow, EnableButtonShowsAndHides)
{
    GiveMonitor();
    QPushButton button;
    downloader->SetEnablebutton(&button);
    EXPECT_FALSE(downloader->isVisible());
    button.click();
    EXPECT_TRUE(downloader->isVisible());
    EXPECT_TRUE(monitor->Active());
    button.click();
    EXPECT_FALSE(downloader->isVisible());
    EXPECT_FALSE(monitor->Active());
    button.click();
    EXPECT_TRUE(downloader->close());
    EXPECT_FALSE(button.isChecked());
    EXPECT_FALSE(monitor->Active());
}

// The queue is drained whichever way the window was closed: the panels keep following the
// device and the queue does not grow.
TEST_F(DownloaderWindow, MonitorRecordsReachThePanelsAfterTheCloseBox)
{
    auto* hwid = Find<QLabel>("pnHWID");
    auto* devEui = Find<QLabel>("pnDevEUI");
    auto* log = Find<TMemoPane>("edLog");
    downloader->show();
    PostMsg(kModDeviceMonitor, kMsgHwidSet, QStringLiteral("0123456789ABCDEF"), 0);
    PostMsg(kModDeviceMonitor, kMsgInfo, QStringLiteral("Rx: Ready"), clGreen);
    EXPECT_TRUE(WaitUntil([&] { return hwid->text() == "  0123456789ABCDEF"; }));
    ASSERT_EQ(Lines(log).size(), 1);
    EXPECT_EQ(Lines(log).last(), "Rx: Ready");
    EXPECT_EQ(log->LineColor(0), clGreen);

    EXPECT_TRUE(downloader->close());
    EXPECT_TRUE(downloader->MsgTimerActive());
    PostMsg(kModDeviceMonitor, kMsgDevEuiSet, QStringLiteral("0000000000000042"), 0);
    EXPECT_TRUE(WaitUntil([&] { return devEui->text() == "  0000000000000042"; }));

    downloader->show();
    PostMsg(kModDeviceMonitor, kMsgHwidSet, QString(), 0);
    EXPECT_TRUE(WaitUntil([&] { return hwid->text() == "  "; }));
}

// The port going away while a download waits for the device stops it in the status bar.
TEST_F(DownloaderWindow, LostPortStopsTheDownload)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    GiveMonitor();
    ASSERT_TRUE(port->ConnectDevice(pty.Path(), 115200, 8, 'N'));
    downloader->SetPort(port.get());
    WriteFirmware(dir, QStringLiteral("fw.ehx"), HexRecord(0, 0, "\x01") + "\r\n", kWhen);
    downloader->show();
    ChooseFolder();
    ASSERT_TRUE(FolderShown());
    Download()->click();
    auto* status = Find<QLabel>("pnDownloadStatus");
    EXPECT_TRUE(WaitUntil([&] { return status->text() == "Download: 0 of 1 blocks"; }))
        << status->text().toStdString();
    port->Disconnect();
    EXPECT_TRUE(WaitUntil([&] { return status->text() == "Download stopped: the port was lost"; }))
        << status->text().toStdString();
}

} // namespace
