/*
 * Streams a command's input to feed in pieces of at most 64 KiB, from the named file or else from
 * standard input.
 */
#include "cli/CliInput.h"

#include "framework/KvError.h"

#include <QFile>

void ForEachInputPiece(const QString& fileName, const TCliIo& io,
                       const std::function<void(const QByteArray& piece)>& feed)
{
    constexpr qint64 kPiece = 64 * 1024;
    if (fileName.isEmpty()) {
        for (QByteArray piece; !(piece = io.ReadSome(kPiece)).isEmpty();)
            feed(piece);
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    for (QByteArray piece; !(piece = file.read(kPiece)).isEmpty();)
        feed(piece);
    // An empty read also ends the loop on a read error, so the error state tells a failure from
    // the end of the file.
    if (file.error() != QFileDevice::NoError)
        RaiseError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
}
