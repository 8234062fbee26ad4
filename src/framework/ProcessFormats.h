#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The number and date formats of the whole process, whatever the user's locale (LANG, LC_*):
// dates "dd/mm/yyyy", times "hh:mm:ss", "." as the decimal separator and no group separator.
// Every window creation sets them (TKVForm); code that shows or stores a date or a number uses
// these texts or QLocale() (the default locale, which SetProcessFormats makes the C locale).
inline constexpr const char* kProcessDateFormat = "dd/MM/yyyy"; // Qt pattern
inline constexpr const char* kProcessTimeFormat = "hh:mm:ss";   // Qt pattern

// Makes QLocale() the C locale and sets the C library's LC_NUMERIC to "C", so QLocale().toString,
// printf-style formatting and strtod all use ".". Cheap; may be called any number of times, from
// the window thread before worker threads format numbers.
void SetProcessFormats();

QString ProcessDateText(const QDate& date); // "13/12/2026"
QString ProcessTimeText(const QTime& time); // "05:09:28"
