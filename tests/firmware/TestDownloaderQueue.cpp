/*
 * Checks the downloader queue, which collects bus messages posted by the device monitor module
 * while it is open. Drain turns them into news for the window: the HWID and DevEUI texts with two
 * leading spaces, and the info and error lines with their colours in posting order. Each Drain
 * empties the queue, so a second one returns no fields and no lines.
 */
#include "bus/uKVMessages.h"
#include "firmware/DownloaderQueue.h"
#include "support/TempProgram.h"

#include <gtest/gtest.h>

namespace {

class DownloaderQueue : public ::testing::Test
{
protected:
    // Frees the bus's message buffers in the destructor body, which runs before the settings
    // folder member is destroyed.
    ~DownloaderQueue() override { FreeMsgBuffers(); }
    TempProgram program; // the bus counts its handles in the settings
};

TEST_F(DownloaderQueue, SortsTheMonitorsRecordsForTheWindow)
{
    TDownloaderQueue queue;
    queue.Open();
    PostMsg(kModDeviceMonitor, kMsgHwidSet, QStringLiteral("0123456789ABCDEF"), 0);
    PostMsg(kModDeviceMonitor, kMsgInfo, QStringLiteral("Rx: Ready"), clGreen);
    // Posted by another module, so Drain leaves it out: two lines are expected, not three.
    PostMsg(kModWindows, kMsgInfo, QStringLiteral("not for the downloader"), clRed);
    PostMsg(kModDeviceMonitor, kMsgDevEuiSet, QStringLiteral("0000000000000001"), 0);
    PostMsg(kModDeviceMonitor, kMsgError, QStringLiteral("Error in rx message"), clRed);
    PostMsg(kModDeviceMonitor, kMsgDevEuiSet, QStringLiteral("0000000000000002"), 0);

    const TDownloaderNews news = queue.Drain();
    EXPECT_EQ(news.hwid, QStringLiteral("  0123456789ABCDEF"));
    EXPECT_EQ(news.devEui, QStringLiteral("  0000000000000002")); // the last one counts
    ASSERT_EQ(news.lines.size(), 2);
    EXPECT_EQ(news.lines.at(0).text, "Rx: Ready");
    EXPECT_EQ(news.lines.at(0).color, clGreen);
    EXPECT_EQ(news.lines.at(1).text, "Error in rx message");
    EXPECT_EQ(news.lines.at(1).color, clRed);

    // The first Drain took everything, so the optional fields are unset and the list is empty.
    const TDownloaderNews none = queue.Drain();
    EXPECT_FALSE(none.hwid);
    EXPECT_FALSE(none.devEui);
    EXPECT_TRUE(none.lines.isEmpty());
}

// An empty HWID (the link restarted) still sets the panel.
TEST_F(DownloaderQueue, EmptyHwidClearsThePanel)
{
    TDownloaderQueue queue;
    queue.Open();
    PostMsg(kModDeviceMonitor, kMsgHwidSet, QString(), 0);
    EXPECT_EQ(queue.Drain().hwid, QStringLiteral("  "));
}

// Nothing is collected before Open or after Close, and the queue leaves the bus.
TEST_F(DownloaderQueue, CollectsOnlyWhileOpen)
{
    TDownloaderQueue queue;
    PostMsg(kModDeviceMonitor, kMsgInfo, QStringLiteral("before"), 0);
    EXPECT_TRUE(queue.Drain().lines.isEmpty());
    queue.Open();
    const int32_t handle = queue.Handle();
    queue.Open(); // keeps its queue
    EXPECT_EQ(queue.Handle(), handle);
    PostMsg(kModDeviceMonitor, kMsgInfo, QStringLiteral("while open"), 0);
    queue.Close();
    EXPECT_FALSE(queue.IsOpen());
    TKVMessageRec mr;
    // Close took the queue off the bus, so its old handle yields nothing, even though a line was
    // posted while the queue was open.
    EXPECT_FALSE(ReadMsg(handle, mr));
    EXPECT_TRUE(queue.Drain().lines.isEmpty());
}

} // namespace
