#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// How much of a file, and of what kind, ReadFileBounded accepts.
struct TReadBounds
{
    qint64 maxBytes = 0;             // a longer file is an error
    bool regularOnly = true;         // false: a pipe, FIFO or character device (/dev/stdin) is read too
    int idleMs = 10000;              // a pipe that brings no byte (nor its end) for this long is an error
    std::function<bool()> cancelled; // asked while a pipe is waited for; true ends the read
};

// Opens fileName once and reads it whole within bounds: a folder, a file larger than maxBytes, a
// pipe that stays silent or a cancelled wait raise KvError "Cannot read <what> <fileName>: <reason>".
// The open never blocks, so a FIFO without a writer cannot hang its reader.
QByteArray ReadFileBounded(const QString& fileName, const QString& what, const TReadBounds& bounds);

// Reads the rest of a pipe or file descriptor fd (standard input) the same way; name is shown in
// errors.
QByteArray ReadDescriptorBounded(int fd, const QString& name, const QString& what, const TReadBounds& bounds);
