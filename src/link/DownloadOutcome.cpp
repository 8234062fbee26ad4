#include "link/DownloadOutcome.h"

QString DownloadOutcomeText(const TDownloadOutcome& outcome)
{
    QString state;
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
