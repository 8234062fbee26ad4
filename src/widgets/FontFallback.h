#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>

// A font the windows name (Tahoma, "Courier New") at a pixel size: that family when it is
// installed, else the system's font of the same kind (sans or monospace) at the same size.
inline QFont FontOrFallback(const QString& family, int pixelSize, QFontDatabase::SystemFont fallback)
{
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family) : QFontDatabase::systemFont(fallback);
    font.setPixelSize(pixelSize);
    return font;
}
