/*
 * Pins the process's number and date formatting to the C locale and formats dates and times with
 * the fixed process patterns.
 */
#include "framework/ProcessFormats.h"

#include <QLocale>
#include <clocale>

void SetProcessFormats()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    // The default locale is set only when it differs, so repeated calls do no work.
    if (QLocale() != c || QLocale().numberOptions() != c.numberOptions())
        QLocale::setDefault(c);
    // Only LC_NUMERIC is changed; the other C library categories stay as the user set them.
    std::setlocale(LC_NUMERIC, "C");
}

QString ProcessDateText(const QDate& date)
{
    return date.toString(QLatin1String(kProcessDateFormat));
}

QString ProcessTimeText(const QTime& time)
{
    return time.toString(QLatin1String(kProcessTimeFormat));
}
