#pragma once

#include <QDateTime>

// Date-times as the settings and data files store them: days since 1899-12-30 (local time),
// the fraction being the time of day.
double DateTimeToDays(const QDateTime& dt);
QDateTime DaysToDateTime(double days);
