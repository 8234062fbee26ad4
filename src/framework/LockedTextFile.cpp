/*
 * Reads and writes whole text files as lists of lines, each followed by CR LF. ReadLockedText
 * reads the file within a size bound and records its encoding. WriteLockedText writes through
 * QSaveFile in that encoding and makes sure the modification time moves on by at least one
 * two-second step. LockAndLoad retries taking the file lock with a pause between attempts.
 * LockAndSave holds the lock across the read, compare and write of SaveIfChanged.
 */
#include "framework/LockedTextFile.h"

#include "framework/BoundedRead.h"
#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "framework/TextFileCodec.h"
#include "framework/TextFileEncoding.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcLockedText, "kv.lockedtext", QtWarningMsg)

namespace {

// With the default pause, twenty failed attempts take about two seconds before LockAndLoad raises.
// The pause is atomic, so SetLockAndLoadRetryPauseMs may run alongside a load.
constexpr int kLoadAttempts = 20;
std::atomic<int> g_retryPauseMs{100};

// Lines split at CR LF, LF or CR; a final line break adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // Example: "a\r\nb\rc\n" gives a, b, c; "\n\n" gives two empty lines.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Every line followed by CR LF, as the file holds it.
QString JoinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// DOS file times count in two-second steps.
qint64 DosStep(const QDateTime& time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // Rounds down for times before the epoch too: 1999 ms is step 0, 2000 ms is step 1, -1 ms is
    // step -1.
    return ms >= 0 ? ms / 2000 : -((-ms + 1999) / 2000);
}

void SetModificationTime(const QString& fileName, qint64 msecsSinceEpoch)
{
    struct timespec times[2];
    // UTIME_OMIT keeps the access time, so only the modification time is set.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(msecsSinceEpoch / 1000);
    times[1].tv_nsec = static_cast<long>(msecsSinceEpoch % 1000) * 1000000L;
    if (::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0) != 0)
        RaiseError(QStringLiteral("Cannot set the time of %1: %2")
                       .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
}

bool SaveIfChanged(const QString& fileName, const QStringList& list)
{
    const TLockedText current = ReadLockedText(fileName);
    const QString text = JoinLines(list);
    // Both sides are brought to CR LF with a final break. A file that differs only in its line
    // endings is therefore not rewritten, and an empty list for a missing file creates nothing.
    if (JoinLines(SplitLines(current.text)) == text)
        return false;
    WriteLockedText(fileName, text, current.encoding);
    return true;
}

} // namespace

TLockedText ReadLockedText(const QString& fileName)
{
    TLockedText read;
    // A dangling symbolic link is not taken as missing and goes on to ReadFileBounded.
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return read;
    TReadBounds bounds;
    bounds.maxBytes = kMaxLockedTextSize;
    const QByteArray bytes = ReadFileBounded(fileName, QStringLiteral("file"), bounds);
    read.text = DecodeTextFile(bytes, &read.encoding);
    read.exists = true;
    return read;
}

void WriteLockedText(const QString& fileName, const QString& text, TTextFileEncoding encoding)
{
    const QFileInfo before(fileName);
    const bool existed = before.exists();
    const qint64 noted = existed ? DosStep(before.lastModified()) : 0;
    QSaveFile file(fileName);
    // When no temporary file can be made beside the target, QSaveFile writes to the target
    // directly instead of failing.
    file.setDirectWriteFallback(true);
    const QByteArray bytes = EncodeTextFileAs(text, encoding);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        RaiseError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    // If the new time falls in the same two-second step as before, it is moved to the start of the
    // next step, so the change shows even at DOS precision. Example: step 5 (10000 to 11999 ms)
    // becomes 12000 ms.
    if (existed && DosStep(QFileInfo(fileName).lastModified()) == noted)
        SetModificationTime(fileName, (noted + 1) * 2000);
}

void LockAndLoad(const QString& fileName, QStringList& list)
{
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink()) {
        list.clear();
        return;
    }
    // Only a failure to take the lock is retried; a read error after the lock is taken raises at
    // once. The guard in lock is destroyed on every exit from an attempt.
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        std::optional<TFileLockGuard> lock;
        try {
            lock.emplace(fileName);
        } catch (const KvError& e) {
            qCDebug(lcLockedText).noquote() << e.message();
            QThread::msleep(static_cast<unsigned long>(g_retryPauseMs.load()));
            continue;
        }
        try {
            // Gone since the check above: the same as missing.
            list = SplitLines(ReadLockedText(fileName).text);
            return;
        } catch (const KvError& e) {
            qCWarning(lcLockedText).noquote() << fileName << e.message();
            RaiseError(QStringLiteral("Fout in LockAndLoad(): ") + e.message());
        }
    }
    qCWarning(lcLockedText).noquote() << fileName << "Lock Fout in LockAndLoad()";
    RaiseError(QStringLiteral("Fout in LockAndLoad()"));
}

bool LockAndSave(const QString& fileName, const QStringList& list)
{
    if (fileName.isEmpty())
        return false;
    const TLockHandle handle = FileLock(fileName);
    bool wrote = false;
    // The lock is released before an error is passed on, and after a normal save too.
    try {
        wrote = SaveIfChanged(fileName, list);
    } catch (...) {
        FileUnlock(handle);
        throw;
    }
    FileUnlock(handle);
    return wrote;
}

void SetLockAndLoadRetryPauseMs(int ms)
{
    g_retryPauseMs.store(ms);
}
