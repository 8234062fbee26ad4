#pragma once

#include "link/DownloadOutcome.h"

#include <QString>

class TStationLog;

// Whether a download has come to its end: finished (cleanly or not) or given up.
bool DownloadEnded(const TDownloadOutcome& outcome);

// Why an ended download did not put the whole of fileName into the unit; empty for a clean
// finish (every block taken, no Error answer, no malformed line, no byte of the file skipped).
QString DownloadFailureText(const TDownloadOutcome& outcome, const QString& fileName);

// The station record's line for a unit flashed through the downloader window: its HWID and
// DevEUI as the device link knows them, the firmware file and how the download ended. Raises
// KvError when the record or the firmware file cannot be read or written.
void AppendDownloadRecord(const TStationLog& record, const QString& fileName, const QString& hwid,
                          const QString& devEui, const TDownloadOutcome& outcome);
