#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>

// The European summer/winter switches from 2001 to 2029 (central European time): the last Sunday
// of March starts an offset of 2 hours, the last Sunday of October one of 1 hour. Offsets are in
// days, as the program's date-times count.
struct TDstRow
{
    QDate date; // the switch Sunday; the row applies from its start (00:00)
    double offset;
};

// The 58 rows, in date order.
const QList<TDstRow>& DstTable();

// The offset of the row in force at instant, without the cache. Instants before the first row
// and on or after the last row's date give 0.
double DstLookup(const QDateTime& instant);

// DstLookup behind a one-day cache: an instant less than one day from the previous call's gets
// that call's result, even across a switch. Safe from any thread.
double DstOffset(const QDateTime& instant);

// Start-up step: the table is ready and the cache is empty (instant 0, offset 0).
void BuildDstTable();
