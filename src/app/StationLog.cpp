/*
 * Keeps the station record as a CSV file. NewRecord stamps the time, station and operator;
 * SetFirmware adds the firmware's file name and SHA-256. Line writes a record as one row in
 * Header's column order, and Append adds that row to the file under a file lock, writing the
 * header first when the file is empty. Failures are reported through RaiseError.
 */
#include "app/StationLog.h"

#include "framework/Clock.h"
#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "framework/MachineIdentity.h"
#include "framework/ProgramPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// A field as CSV holds it. Device and server texts are outside input: a line end or another
// control character in them would split or garble the record, so each becomes a space.
QString Field(const QString& text)
{
    // Examples: "a,b" becomes "\"a,b\"", a quote inside is doubled, and " x" is quoted for its
    // leading space.
    QString t = text;
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    const bool quote = t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) ||
                       (!t.isEmpty() && (t.front().isSpace() || t.back().isSpace()));
    if (!quote)
        return t;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString Count(const std::optional<TKeyCounters>& counters, int32_t TKeyCounters::*field)
{
    // A record without counters leaves all four counter columns empty.
    return counters ? QString::number((*counters).*field) : QString();
}

} // namespace

QString TStationLog::DefaultFileName()
{
    return DataDir() + QStringLiteral("station-log.csv");
}

TStationLog::TStationLog(QString fileName) : m_fileName(std::move(fileName)) {}

TStationRecord TStationLog::NewRecord()
{
    TStationRecord r;
    r.Utc = Clock::currentDateTimeUtc();
    r.Station = ComputerName();
    r.Operator = LoginName();
    return r;
}

void TStationLog::SetFirmware(TStationRecord& record, const QString& fileName)
{
    QFile file(fileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The whole file is read into the hash through the device, and a read failure raises just like
    // an open failure.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        RaiseError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    // Only the file name is kept, not its folder.
    record.Firmware = QFileInfo(fileName).fileName();
    record.FirmwareSha256 = QString::fromLatin1(hash.result().toHex());
}

QString TStationLog::Header()
{
    return QStringLiteral("utc,station,operator,hwid,deveui,firmware,firmware_sha256,flags,"
                          "norv_in_use,lora_otaa_in_use,sigfox_in_use,lora_abp_in_use,outcome,reason");
}

QString TStationLog::Line(const TStationRecord& r)
{
    // The time and the PASS/FAIL column are produced here and never contain commas, so they skip
    // Field.
    const QStringList fields{
        r.Utc.toUTC().toString(Qt::ISODate),
        Field(r.Station),
        Field(r.Operator),
        Field(r.HWID),
        Field(r.DevEUI),
        Field(r.Firmware),
        Field(r.FirmwareSha256),
        Field(r.Flags),
        Count(r.Counters, &TKeyCounters::NorvInUse),
        Count(r.Counters, &TKeyCounters::LoRaOTAAInUse),
        Count(r.Counters, &TKeyCounters::SFXInUse),
        Count(r.Counters, &TKeyCounters::LoRaABPInUse),
        r.Passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
        Field(r.Reason),
    };
    return fields.join(QLatin1Char(','));
}

void TStationLog::Append(const TStationRecord& record) const
{
    const QString folder = QFileInfo(m_fileName).absolutePath();
    // The folder is made first, so a log in a new data folder can still be written.
    if (!QDir().mkpath(folder))
        RaiseError(QStringLiteral("Cannot write %1: cannot make the folder %2").arg(m_fileName, folder));
    // The lock is held until the function returns, so the size check, header and row are written
    // under it.
    TFileLockGuard guard(m_fileName);
    QFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        RaiseError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, file.errorString()));
    QByteArray bytes;
    // The header is written only into an empty file, so each file starts with exactly one.
    if (file.size() == 0)
        bytes = Header().toUtf8() + '\n';
    bytes += Line(record).toUtf8() + '\n';
    // A short write or a failed flush raises, so the caller never takes a partly written row as
    // recorded.
    if (file.write(bytes) != bytes.size() || !file.flush())
        RaiseError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, file.errorString()));
}
