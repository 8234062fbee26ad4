#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to path as a whole new file, which replaces path only once all of it is on disk.
// path must name a regular file or nothing yet: a device node, FIFO, socket or folder is refused,
// so that an output path can never replace one of those with a regular file. Raises KvError
// "Cannot write <what> <path>: <reason>".
void SaveRegularFile(const QString& path, const QByteArray& bytes, const QString& what);
