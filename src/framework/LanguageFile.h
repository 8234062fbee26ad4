#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The language file named by [Application] LanguageFile: one line per window text and one per
// format string (see LanguageText.h for the line rules). Written UTF-8 with CR LF; read with the
// program's text rule (UTF-8 or UTF-16 by their marks, else Windows-1252 when not UTF-8). The file
// must exist to be read or written: an empty or missing setting, or a missing file, means no
// translation and no writing.

// The setting's file name when it names an existing file, else "".
QString LanguageFileName();

// Library start-up: the format lines of the file into the language list; clears the dirty flag.
void LoadLanguageFile();
// Library shutdown.
void ReleaseLanguageFile();

// Rewrites the file from scratch: every window text the window-text source gives, every line of
// the language list; clears the dirty flag. Raises KvError when the file cannot be written.
void WriteLanguageFile();

// The window texts of every window as lines K="C"|"H" (see WindowTextLine). The GUI part sets it
// (framework/gui/LanguageApply.h); without one the file holds format lines only. Called on the
// window thread only.
void SetWindowTextSource(std::function<QStringList()> source);

// The window-text lines of the file: K -> V (V being everything after the first "|").
QHash<QString, QString> ReadWindowTexts();
