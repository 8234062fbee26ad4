#pragma once

#include <QString>

// Folder texts of the pickers. "\" counts as a separator too (histories written on Windows),
// doubled separators collapse and a folder ends with "/". With showFullPath false a folder inside
// the program's folder starts with "./". An empty text stays empty.
QString NormalizeFolder(const QString& text, bool showFullPath);
// The folder part of a path, up to and including its last "/" ("" without one).
QString FolderPart(const QString& path);
// The program's own folder, ending with "/".
QString ProgramFolder();
// A picker text as a path on disk: "./" stands for the program's folder.
QString ExpandFolder(const QString& text);
