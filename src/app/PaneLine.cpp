#include "app/PaneLine.h"

#include "framework/DateText.h"
#include "framework/NumberText.h"

QChar PaneCharText(uint8_t ch)
{
    return (ch < 32 || ch > 127) ? QChar('.') : QChar(ch);
}

QString PaneLinePrefix(const QDateTime& now, const QDateTime& previousLineEnd)
{
    // Date-times hold whole milliseconds, so the span needs no rounding.
    const qint64 ms = previousLineEnd.msecsTo(now);
    return TimeToText(QStringLiteral("hh:mm:ss"), now) + QStringLiteral(" | ") + PadLeft(ms, 5) +
           QStringLiteral(" | ");
}
