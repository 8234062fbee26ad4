/*
 * Tests that turn an ended firmware download into a station-log line. DownloadEnded tells an ended
 * status from a running one, and DownloadFailureText gives the reason, which is empty for a clean
 * finish. AppendDownloadRecord writes the HWID, DevEUI, firmware file name and the file's SHA-256,
 * and marks the line PASS or FAIL.
 */
#include "app/StationLog.h"
#include "app/StationLogDownload.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TCase
{
    const char* name;
    TDownloadOutcome outcome;
    QString reason; // empty: PASS
};

// Defaults describe a download with no errors, no message and no skipped bytes.
TDownloadOutcome Outcome(TDownloadStatus status, int deviceErrors = 0, int loaderErrors = 0,
                         const QString& error = QString(), int64_t skippedBytes = 0)
{
    TDownloadOutcome o;
    o.Status = status;
    o.DeviceErrors = deviceErrors;
    o.LoaderErrors = loaderErrors;
    o.Error = error;
    o.SkippedBytes = skippedBytes;
    return o;
}

} // namespace

// A unit flashed through the downloader window: PASS only for a clean finish (a download that
// left bytes of the file out is not one), and the firmware file named with its digest either way.
TEST(StationLogDownload, EachEndedDownloadIsALine)
{
    QTemporaryDir dir;
    const QString fw = WriteFile(dir, QStringLiteral("fw.ehx"), "FKV2907 test\r\n:00000001FF\r\n");
    // A Finished status still fails when the device answered with errors or bytes were skipped.
    // The failure text also spells out the zero counts.
    const QList<TCase> cases = {
        {"clean", Outcome(TDownloadStatus::Finished), ""},
        {"device error", Outcome(TDownloadStatus::Finished, 1, 0),
         "Download finished: 1 Error answers of the device, 0 loader errors"},
        {"bytes skipped", Outcome(TDownloadStatus::Finished, 0, 0, QString(), 16),
         "Download finished: 0 Error answers of the device, 0 loader errors, 16 bytes past the end "
         "of the image skipped"},
        {"link failed", Outcome(TDownloadStatus::Failed, 0, 0, "pool broken"), "pool broken"},
        {"unreadable", Outcome(TDownloadStatus::LoadFailed), "cannot load " + fw},
        {"empty", Outcome(TDownloadStatus::NothingToSend), fw + " holds nothing to send"},
    };
    const TStationLog record(dir.filePath(QStringLiteral("station-log.csv")));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DownloadEnded(c.outcome));
        EXPECT_EQ(DownloadFailureText(c.outcome, fw), c.reason);
        AppendDownloadRecord(record, fw, QStringLiteral("2907A1B2C3D4E5F6"),
                             QStringLiteral("0059AC000014FFFF"), c.outcome);
        // Reads the record again after each append and takes only the line just written.
        const QString line = ReadText(record.FileName()).split('\n', Qt::SkipEmptyParts).last();
        const QStringList fields = line.split(',');
        // Fields 3 to 6 are HWID, DevEUI, the firmware file name without its folder and the hex
        // SHA-256 of the file's bytes.
        EXPECT_EQ(
            fields.mid(3, 4),
            QStringList({"2907A1B2C3D4E5F6", "0059AC000014FFFF", "fw.ehx",
                         QString::fromLatin1(
                             QCryptographicHash::hash(ReadBytes(fw), QCryptographicHash::Sha256).toHex())}));
        // A reason with a comma is quoted.
        const QString reason = c.reason.contains(',') ? '"' + c.reason + '"' : c.reason;
        EXPECT_TRUE(line.endsWith((c.reason.isEmpty() ? ",PASS," : ",FAIL,") + reason)) << line.toStdString();
    }
    // Dropped counts as not ended, like the states before sending finishes, so DownloadEnded is
    // false for all five.
    for (TDownloadStatus running :
         {TDownloadStatus::None, TDownloadStatus::Requested, TDownloadStatus::Loading,
          TDownloadStatus::Sending, TDownloadStatus::Dropped})
        EXPECT_FALSE(DownloadEnded(Outcome(running)));
}
