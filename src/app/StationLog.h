#pragma once

#include "keys/KeyCounters.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One unit as the station record keeps it. It holds no key data and no secret: the key block
// never reaches the record, only the account's counters after the claim.
struct TStationRecord
{
    QDateTime Utc;                        // when the unit's outcome was known
    QString Station;                      // computer name
    QString Operator;                     // login name
    QString HWID;                         // empty when the unit never named itself
    QString DevEUI;                       // 16 hex digits, empty when none was given
    QString Firmware;                     // file name without its folder, empty when nothing was flashed
    QString FirmwareSha256;               // lower-case hex, empty when nothing was flashed
    QString Flags;                        // claim flags as sent ("00010"), empty when no claim was made
    std::optional<TKeyCounters> Counters; // in use after the claim; none when no claim was made
    bool Passed = false;
    QString Reason; // why it failed; empty for a pass
};

// The station record: one CSV line per provisioned or flashed unit, appended to
// "<data folder>/station-log.csv" by every program of the station (the terminal window, the
// companion's provision). A header line starts a new file.
//
// Lock: each Append holds the file's machine-wide lock (FileLock) from the size check to the
// flush, so lines of programs writing at the same moment never mix and the header is written
// once. No other lock is taken under it.
class TStationLog
{
public:
    static QString DefaultFileName(); // DataDir() + "station-log.csv"

    explicit TStationLog(QString fileName = DefaultFileName());

    const QString& FileName() const { return m_fileName; }

    // Appends one line; raises KvError with the file's error when it cannot be written.
    void Append(const TStationRecord& record) const;

    // A record of now (UTC) at this station: computer name and login name filled in.
    static TStationRecord NewRecord();
    // The firmware fields of a record: the file's name and the SHA-256 of its bytes; raises
    // KvError when the file cannot be read.
    static void SetFirmware(TStationRecord& record, const QString& fileName);

    static QString Header();
    // The record as one CSV line (without the line end): fields quoted where they hold a comma,
    // a quote or leading/trailing spaces, control characters shown as spaces.
    static QString Line(const TStationRecord& record);

private:
    QString m_fileName;
};
