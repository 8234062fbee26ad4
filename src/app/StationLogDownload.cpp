/*
 * Builds one station-record line for a unit flashed through the downloader. An empty failure text
 * from the outcome makes the line a pass; the line is then appended.
 */
#include "app/StationLogDownload.h"

#include "app/StationLog.h"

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
