#include "app/StationLogDownload.h"

#include "app/StationLog.h"

bool DownloadEnded(const TDownloadOutcome& outcome)
{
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
    default:
        return QStringLiteral("the download of %1 has not ended").arg(fileName);
    }
}

void AppendDownloadRecord(const TStationLog& record, const QString& fileName, const QString& hwid,
                          const QString& devEui, const TDownloadOutcome& outcome)
{
    TStationRecord r = TStationLog::NewRecord();
    r.HWID = hwid;
    r.DevEUI = devEui;
    TStationLog::SetFirmware(r, fileName);
    r.Reason = DownloadFailureText(outcome, fileName);
    r.Passed = r.Reason.isEmpty();
    record.Append(r);
}
