#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>

// Where the last requested download stands.
enum class TDownloadStatus
{
    None,          // nothing requested since the link started
    Requested,     // DownloadFile was called; the thread takes it over at its next turn
    Loading,       // the file is being read into the image
    LoadFailed,    // the file could not be read; no download started
    NothingToSend, // the file held no data inside the image; the next Ready is answered with Idle
    Sending,       // one block per Ready
    Finished,      // the device answered the last block with Ready
    Dropped,       // a banner (device restart) dropped it
    Failed         // the link could not go on with it (Error says why)
};

// What the last requested download came to, as the downloader window and the companion show it.
// The device may answer a block with Error and the download still goes on; such a download is
// Finished with DeviceErrors above 0, and so is one whose file held malformed lines.
struct TDownloadOutcome
{
    TDownloadStatus Status = TDownloadStatus::None;
    uint32_t NextAddr = 0; // address of the next block to send
    uint32_t MinAddr = 0;  // the image's range, once loaded
    uint32_t MaxAddr = 0;
    int DeviceErrors = 0;     // Error answers of the device during this download
    int LoaderErrors = 0;     // malformed lines of its firmware file
    int64_t SkippedBytes = 0; // data bytes of its file at or past the end of the image (not sent)
    QString Error;            // why it failed (LoadFailed, Failed)

    bool operator==(const TDownloadOutcome&) const = default;
};

Q_DECLARE_METATYPE(TDownloadOutcome)

// True when a finished download took all of its file: no Error answer of the device, no malformed
// line, no data skipped past the end of the image.
bool DownloadWentWhole(const TDownloadOutcome& outcome);

// The outcome's closing line, e.g. "Download finished: 2 Error answers of the device, 0 loader
// errors", followed by ", 16 bytes past the end of the image skipped" when any were.
QString DownloadOutcomeText(const TDownloadOutcome& outcome);

// Whether a download has come to its end: finished (cleanly or not) or given up.
bool DownloadEnded(const TDownloadOutcome& outcome);

// Why an ended download did not put the whole of fileName into the unit; empty for a clean
// finish (every block taken, no Error answer, no malformed line, no byte of the file skipped).
QString DownloadFailureText(const TDownloadOutcome& outcome, const QString& fileName);
