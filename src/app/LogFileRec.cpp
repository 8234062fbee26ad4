/*
 * Writes one pane's log by reopening the file for each line and closing it again, so the file must
 * already exist and a failed write is only reported on the Events pane. lastlogdt, T1 and T2 carry
 * the write times from one LogLine to the next. The button and picker handlers set FileName and
 * return what the log row's controls should show.
 */
#include "app/LogFileRec.h"

#include "framework/Clock.h"
#include "framework/Colors.h"
#include "framework/DateText.h"
#include "framework/KvError.h"
#include "framework/TextFileCodec.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The file must exist: logging to a file that vanished reports an error instead of recreating it.
constexpr QIODevice::OpenMode kAppend = QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly;
constexpr QIODevice::OpenMode kTruncate =
    QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly;

// Returns nullptr for an empty name or a failed open; with ExistingOnly, a missing file also
// fails.
std::unique_ptr<QIODevice> OpenFile(const QString& fileName, QIODevice::OpenMode mode)
{
    auto file = std::make_unique<QFile>(fileName);
    if (fileName.isEmpty() || !file->open(mode))
        return nullptr;
    return file;
}

} // namespace

QDateTime ZeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

TLogFileRec::TLogFileRec(TEventsLine events, TOpener opener)
    : T1(ZeroDateTime()), m_events(std::move(events)),
      m_opener(opener ? std::move(opener) : TOpener(OpenFile))
{
}

void TLogFileRec::Start()
{
    lastlogdt = Clock::currentDateTime();
    ONow = lastlogdt;
}

void TLogFileRec::LogLine(const QString& s)
{
    // The prefix uses T1 and T2 as they stood before this write: for writes at 0.0 s, 1.5 s and
    // 4.0 s, the third line shows the time of the second write and T2 = 1500, printed as "   1.5".
    const QString line = QString::asprintf("%s %6.1f | ", qUtf8Printable(DateTimeOrDash(T1)), T2 / 1000.0) +
                         s + QStringLiteral("\r\n");
    bool ok = false;
    if (std::unique_ptr<QIODevice> dev = m_opener(FileName, kAppend)) {
        const QByteArray bytes = EncodeTextFile(line);
        ok = dev->write(bytes) == bytes.size();
        dev->close();
    }
    if (!ok && m_events)
        m_events(QStringLiteral("Error in log"), clRed);

    const QDateTime now = Clock::currentDateTime();
    T1 = now;
    T2 = lastlogdt.msecsTo(now);
    lastlogdt = now;
}

TLogControls TLogFileRec::LogOnChanged(const QString& pickerFile, bool logOn)
{
    const bool exists = IsFile(pickerFile);
    if (logOn) {
        FileName = pickerFile;
        // Resetting lastlogdt makes the interval after the start marker count from the click, not
        // from an earlier session's last write.
        lastlogdt = Clock::currentDateTime();
        LogLine(kStartMarker);
    } else if (IsFile(FileName)) {
        LogLine(kStopMarker);
    }
    // Log On and Clear are enabled only for an existing picker file; the picker is locked while
    // logging.
    return TLogControls{exists, exists, !logOn};
}

TLogControls TLogFileRec::LogFileSelected(const QString& pickerFile)
{
    const bool exists = IsFile(pickerFile);
    FileName = pickerFile;
    return TLogControls{exists, exists, true};
}

void TLogFileRec::ClearLogFile(const QString& pickerFile)
{
    // FileName follows the picker even when there is nothing to clear.
    FileName = pickerFile;
    if (!IsFile(FileName))
        return;
    std::unique_ptr<QIODevice> dev = m_opener(FileName, kTruncate);
    if (!dev)
        RaiseError(QStringLiteral("Cannot clear the log file %1").arg(FileName));
    dev->close();
}
