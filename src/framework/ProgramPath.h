#pragma once

#include <QString>

// Where the program's settings and data live: beside the program file. main() sets the path from
// the running executable; tests and the command-line companion's --settings point it elsewhere.
void SetProgramPath(const QString& path);
QString ProgramPath();

// path with the extension of its file name replaced by ext (a name without one gets ext appended).
QString ChangeFileExt(const QString& path, const QString& ext);

// The program path with ".ini".
QString SettingsPath();

// The program path with "_Data/", created with its parents on every call; the path is returned
// even when it cannot be created, so that the caller's own file access reports the failure.
QString DataDir();
