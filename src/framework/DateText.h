#pragma once

#include <QDateTime>
#include <QString>

// Date and time texts as the logs, the keys tool and the panes write them. Patterns are the
// program's own: letters are replaced, first occurrence only and without regard to case.

// "YYYY"/"JJJJ" (year, four characters), "MM", "DD", then "M", "D" (no leading zero), "YY"/"JJ".
// An invalid instant is taken as 1 January 1980.
QString DateToText(const QString& pattern, const QDateTime& instant);

// "hh", "mm", "ss", "mmm" (milliseconds), zero-padded.
QString TimeToText(const QString& pattern, const QDateTime& instant);

// Day number (days since 30 December 1899) of a date written day/month/year or year/month/day
// with any single separator; two-digit years are 1980-2079. Empty or impossible text gives 0.
int TextToDate(const QString& text);

// "-" for an instant less than one second after 30 December 1899 (nothing happened yet),
// else "dd/mm/yyyy hh:mm:ss", without the time when it is exactly midnight.
QString DateTimeOrDash(const QDateTime& instant);
