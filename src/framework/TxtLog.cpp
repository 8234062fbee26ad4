/*
 * Appends one timestamped line to a named log file under logfiles/<year-month>/ next to the
 * program. The time comes from the corrected clock ServerNow. A process-wide mutex covers the
 * whole write, so lines written by different threads never interleave. Every failure raises
 * KvError naming the file.
 */
#include "framework/TxtLog.h"

#include "framework/DateText.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"
#include "framework/TextFileCodec.h"
#include "framework/TimeServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {

std::mutex g_txtLogMutex; // the text-log lock: held for one whole write, takes no other lock

} // namespace

QString TxtLogFileName(const QString& name, const QDateTime& instant)
{
    const QFileInfo program(ProgramPath());
    return program.absolutePath() + QStringLiteral("/logfiles/") +
           DateToText(QStringLiteral("yyyy-MM"), instant) + QLatin1Char('/') +
           ChangeFileExt(program.fileName(), QStringLiteral("_")) + name + QStringLiteral(".Log");
}

void TxtLog(const QString& name, const QString& text)
{
    std::lock_guard lock(g_txtLogMutex);
    // One instant picks both the month folder and the line's stamp, so a line written near the end
    // of a month lands in the folder that matches its stamp.
    const QDateTime now = ServerNow();
    const QString fileName = TxtLogFileName(name, now);
    const auto fail = [&](const QString& reason) {
        RaiseError(QStringLiteral("Error: ") + reason + QStringLiteral(" in kvlib10.TxtLog on ") + fileName);
    };
    // mkpath creates the month folder the first time a month is logged. Existing folders are
    // accepted.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        fail(QStringLiteral("cannot create folder %1").arg(QFileInfo(fileName).absolutePath()));
    QFile file(fileName);
    // Append mode keeps the earlier lines and creates the file when it is missing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(file.errorString());
    const QString line = DateToText(QStringLiteral("yyyy-mm-dd"), now) + QLatin1Char(' ') +
                         TimeToText(QStringLiteral("hh:mm:ss"), now) + QLatin1Char('\t') + text +
                         QStringLiteral("\r\n");
    const QByteArray bytes = EncodeTextFile(line);
    // The flush makes a disk error show up now, while the lock is still held and the file name is
    // known.
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail(file.errorString());
}
