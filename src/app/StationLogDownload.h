#pragma once

#include "link/DownloadOutcome.h"

#include <QString>

class TStationLog;

// The station record's line for a unit flashed through the downloader window: its HWID and
// DevEUI as the device link knows them, the firmware file and how the download ended. Raises
// KvError when the record or the firmware file cannot be read or written.
void AppendDownloadRecord(const TStationLog& record, const QString& fileName, const QString& hwid,
                          const QString& devEui, const TDownloadOutcome& outcome);
