/*
 * Drives the download progress tracker with hand-built outcomes and a clock that the fixture steps
 * by hand. It checks the tracker's block counts, its running state, and the one-line text it gives
 * for each stage and each way a download ends. Every outcome spans 0x1000 to 0x1601, which at 512
 * bytes a block makes four blocks. RunTo plays a request, a load and sends up to a given block,
 * adding 250 ms after each send, so the times in the expected texts follow from how many sends
 * ran.
 */
#include "firmware/DownloadProgress.h"

#include <gtest/gtest.h>

namespace {

class DownloadProgress : public ::testing::Test
{
protected:
    TDownloadOutcome Outcome(TDownloadStatus status, uint32_t next = 0x1000) const
    {
        TDownloadOutcome o;
        o.Status = status;
        o.MinAddr = 0x1000;
        o.MaxAddr = 0x1000 + 3 * 512 + 1; // four blocks, the last one short
        o.NextAddr = next;
        return o;
    }

    // Request, load, and sending up to block 'sent'.
    void RunTo(int sent)
    {
        progress.Take(Outcome(TDownloadStatus::Requested));
        progress.Take(Outcome(TDownloadStatus::Loading));
        for (int i = 0; i <= sent; ++i) {
            progress.Take(Outcome(TDownloadStatus::Sending, 0x1000 + 512 * i));
            now += 250;
        }
    }

    qint64 now = 5000;
    // Declared after now, which the clock lambda reads on each call, so the tracker sees whatever
    // time the test has set.
    TDownloadProgress progress{[this] { return now; }};
};

TEST_F(DownloadProgress, CountsBlocksAndTimesTheDownload)
{
    EXPECT_EQ(progress.Text(), "");
    EXPECT_FALSE(progress.Running());
    progress.Take(Outcome(TDownloadStatus::Loading));
    EXPECT_TRUE(progress.Running());
    EXPECT_EQ(progress.Total(), 0);
    EXPECT_EQ(progress.Text(), "Download: loading the file");

    RunTo(2);
    EXPECT_EQ(progress.Total(), 4);
    // After RunTo(2), NextAddr is 0x1400, which lies two blocks past MinAddr; that is the count
    // the text shows.
    EXPECT_EQ(progress.Sent(), 2);
    EXPECT_EQ(progress.Text(), "Download: 2 of 4 blocks");

    progress.Take(Outcome(TDownloadStatus::Sending, 0x1000 + 512 * 4));
    progress.Take(Outcome(TDownloadStatus::Finished, 0x1000 + 512 * 4));
    EXPECT_FALSE(progress.Running());
    EXPECT_EQ(progress.Sent(), 4);
    EXPECT_EQ(progress.Total(), 4);
    // The clock read 5000 at the load and 5750 at the end, the three sends of RunTo(2) having
    // added 750 ms, which is shown as 0.8 s.
    EXPECT_EQ(progress.Text(), "Download complete: 4 blocks in 0.8 s");
}

// A download that finished but did not all go is not called complete.
TEST_F(DownloadProgress, FinishedWithErrorsOrSkippedBytesSaysSo)
{
    struct Case
    {
        int device, loader;
        int64_t skipped;
        QString text;
    };
    const Case cases[] = {
        {1, 0, 0, "Download finished: 1 Error answers of the device, 0 loader errors (4 blocks in 0.5 s)"},
        {0, 2, 0, "Download finished: 0 Error answers of the device, 2 loader errors (4 blocks in 0.5 s)"},
        {0, 0, 16,
         "Download finished: 0 Error answers of the device, 0 loader errors, 16 bytes past the end of the "
         "image "
         "skipped (4 blocks in 0.5 s)"},
    };
    for (const Case& c : cases) {
        // Each case makes a new request at the clock's current time, and its two sends add 500 ms,
        // hence 0.5 s in every text.
        RunTo(1);
        TDownloadOutcome done = Outcome(TDownloadStatus::Finished, 0x1000 + 512 * 4);
        done.DeviceErrors = c.device;
        done.LoaderErrors = c.loader;
        done.SkippedBytes = c.skipped;
        progress.Take(done);
        EXPECT_EQ(progress.Text(), c.text);
    }
}

TEST_F(DownloadProgress, SaysWhyADownloadStopped)
{
    struct Case
    {
        TDownloadStatus status;
        QString error;
        QString text;
    };
    const Case cases[] = {
        {TDownloadStatus::Dropped, "", "Download stopped: the device restarted"},
        {TDownloadStatus::Failed, "pool is empty", "Download stopped: pool is empty"},
        {TDownloadStatus::LoadFailed, "Cannot open firmware file x",
         "Download stopped: Cannot open firmware file x"},
        {TDownloadStatus::NothingToSend, "", "Download stopped: the file holds nothing to send"},
    };
    for (const Case& c : cases) {
        RunTo(1);
        TDownloadOutcome o = Outcome(c.status);
        o.Error = c.error;
        progress.Take(o);
        EXPECT_FALSE(progress.Running());
        EXPECT_EQ(progress.Text(), c.text);
    }
}

// The port's loss ends a running download; after the end it changes nothing, and the next
// request starts afresh.
TEST_F(DownloadProgress, PortLostWhileSending)
{
    RunTo(1);
    progress.PortLost();
    EXPECT_FALSE(progress.Running());
    EXPECT_EQ(progress.Text(), "Download stopped: the port was lost");

    // After the port's loss a new request starts afresh; RunTo(4) leaves NextAddr at 0x1800, so
    // all four blocks count as sent.
    RunTo(4);
    progress.Take(Outcome(TDownloadStatus::Finished, 0x1000 + 512 * 4));
    // The download has already finished, so this loss leaves the text as it was.
    progress.PortLost();
    EXPECT_TRUE(progress.Text().startsWith("Download complete"));
}

} // namespace
