#pragma once

#include <QString>
#include <QStringList>

// The descriptive header of a firmware file, as the downloader's file list shows it: a field the
// file does not give stays "?" (the long description stays empty).
struct TEhxHeader
{
    QString FWID = QStringLiteral("?");      // 'F': firmware version
    QString HWID = QStringLiteral("?");      // 'H': hardware the firmware is made for
    QString shortdesc = QStringLiteral("?"); // 'S': one-line description
    QString longdesc;                        // '|' lines, each followed by CR LF
};

// Reads the header lines, those before the first line that begins with ':'. In a non-empty line
// the first character is the tag and the trimmed rest the value; a later 'F', 'H' or 'S' line
// replaces an earlier one; other tags are ignored.
TEhxHeader ParseEhxHeader(const QStringList& lines);

// The header of the firmware file fileName; raises KvError as ReadEhxBytes does.
TEhxHeader ReadEhxHeader(const QString& fileName);
