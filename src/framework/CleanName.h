#pragma once

#include <QString>

// Upper-cases text and keeps only A-Z, 0-9 and '_'; names of instances, locks and list columns.
QString CleanName(const QString& text);
