/*
 * Turns a download outcome into the texts and yes/no answers the windows show. Each switch maps
 * the status to one case, and clean finishes are told apart from finishes with device errors,
 * malformed lines or skipped bytes.
 */
#include "link/DownloadOutcome.h"

QString DownloadOutcomeText(const TDownloadOutcome& outcome)
{
    QString state;
    // Every enumerator has a case, so state is always set. A failure reads, for example, "Download
    // failed: <Error>: 0 Error answers of the device, 0 loader errors".
    switch (outcome.Status) {
    case TDownloadStatus::Finished:
        state = QStringLiteral("finished");
        break;
    case TDownloadStatus::None:
    case TDownloadStatus::Requested:
    case TDownloadStatus::Loading:
    case TDownloadStatus::Sending:
        state = QStringLiteral("not finished");
        break;
    case TDownloadStatus::NothingToSend:
        state = QStringLiteral("had nothing to send");
        break;
    case TDownloadStatus::Dropped:
        state = QStringLiteral("dropped by a device restart");
        break;
    case TDownloadStatus::LoadFailed:
    case TDownloadStatus::Failed:
        state = QStringLiteral("failed: ") + outcome.Error;
        break;
    }
    QString text = QStringLiteral("Download %1: %2 Error answers of the device, %3 loader errors")
                       .arg(state)
                       .arg(outcome.DeviceErrors)
                       .arg(outcome.LoaderErrors);
    if (outcome.SkippedBytes > 0)
        text += QStringLiteral(", %1 bytes past the end of the image skipped").arg(outcome.SkippedBytes);
    return text;
}

bool DownloadWentWhole(const TDownloadOutcome& outcome)
{
    return outcome.Status == TDownloadStatus::Finished && outcome.DeviceErrors == 0 &&
           outcome.LoaderErrors == 0 && outcome.SkippedBytes == 0;
}

bool DownloadEnded(const TDownloadOutcome& outcome)
{
    // Dropped is not counted as ended, like None and the statuses still in progress.
    switch (outcome.Status) {
    case TDownloadStatus::Finished:
    case TDownloadStatus::Failed:
    case TDownloadStatus::LoadFailed:
    case TDownloadStatus::NothingToSend:
        return true;
    default:
        return false;
    }
}

QString DownloadFailureText(const TDownloadOutcome& outcome, const QString& fileName)
{
    switch (outcome.Status) {
    case TDownloadStatus::Finished:
        // Every block may have been taken and still part of the file did not go: data at or past
        // the end of the image is skipped, and the outcome's text says how many bytes.
        return DownloadWentWhole(outcome) ? QString() : DownloadOutcomeText(outcome);
    case TDownloadStatus::Failed:
        return outcome.Error;
    case TDownloadStatus::LoadFailed:
        return QStringLiteral("cannot load %1").arg(fileName);
    case TDownloadStatus::NothingToSend:
        return QStringLiteral("%1 holds nothing to send").arg(fileName);
    // Reached for None, Requested, Loading, Sending and Dropped, the statuses DownloadEnded does
    // not count as ended.
    default:
        return QStringLiteral("the download of %1 has not ended").arg(fileName);
    }
}
