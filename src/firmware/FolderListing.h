#pragma once

#include "link/EhxHeader.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One firmware file that a pass over the folder found.
struct TListedFile
{
    QString name;   // without the folder
    QDateTime date; // last-write time
    // Read when the file was not known with this time stamp: its header, or why it could not be
    // read. Neither for a file the caller already knew as it is.
    std::optional<TEhxHeader> header;
    QString error;
};

// Every firmware file (".ehx", regular entries) of map in the order the file system lists them,
// reading the header only of those whose time stamp differs from known (name -> time stamp).
// An empty map lists nothing (it would be the working folder). It does file I/O: the windows run
// it on a worker (TFolderReader).
QList<TListedFile> ListFirmwareFolder(const QString& map, const QHash<QString, QDateTime>& known);
