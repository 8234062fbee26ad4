/*
 * Implements TCliIo over optional device pointers. Writing and reading raise KvError with a
 * reason, while writing to standard error is best effort.
 */
#include "cli/CliIo.h"

#include "framework/KvError.h"

#include <QFile>
#include <unistd.h>

namespace {

QString Reason(const QIODevice* device)
{
    // A null or unopened device reads as closed, so every message still has a reason.
    if (!device || !device->isOpen())
        return QStringLiteral("it is closed");
    const QString text = device->errorString();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

void TCliIo::Write(const QByteArray& bytes) const
{
    // A short write counts as a failure, not only a write that returns -1.
    if (!out || !out->isOpen() || out->write(bytes) != bytes.size())
        RaiseError(QStringLiteral("Cannot write standard output: %1").arg(Reason(out)));
}

void TCliIo::Error(const QString& text) const
{
    if (err && err->isOpen())
        err->write((text + '\n').toUtf8());
}

QByteArray TCliIo::ReadSome(qint64 maxBytes) const
{
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    const qint64 n = in && in->isOpen() ? in->read(bytes.data(), maxBytes) : -1;
    if (n < 0)
        RaiseError(QStringLiteral("Cannot read standard input: %1").arg(Reason(in)));
    // The buffer is sized to maxBytes and then cut to what read returned, which leaves it empty at
    // the end of input.
    bytes.truncate(n);
    return bytes;
}

QByteArray TCliIo::ReadAll(qint64 maxBytes) const
{
    QByteArray all;
    for (;;) {
        // Each request asks for at most one byte past the limit. With maxBytes 10 and 10 bytes
        // read, the next request is 1 byte, so exactly 10 bytes ends on an empty read, while an
        // 11th trips the limit.
        const QByteArray piece = ReadSome(qMin<qint64>(64 * 1024, maxBytes + 1 - all.size()));
        if (piece.isEmpty())
            return all;
        all += piece;
        if (all.size() > maxBytes)
            RaiseError(QStringLiteral("Standard input is larger than %1 bytes").arg(maxBytes));
    }
}

bool IsTerminal(const QIODevice* device)
{
    const auto* file = qobject_cast<const QFile*>(device);
    return file && file->handle() >= 0 && ::isatty(file->handle()) == 1;
}
