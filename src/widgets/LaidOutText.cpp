#include "widgets/LaidOutText.h"

#include <QHash>
#include <QTransform>

const QStaticText& LaidOutText(const QFont& font, const QString& text)
{
    constexpr qsizetype kMaxTexts = 512;
    thread_local QHash<QString, QStaticText> cache; // by font key, NUL, text
    const QString key = font.key() + QChar(0) + text;
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= kMaxTexts)
            cache.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::ModerateCaching);
        laidOut.prepare(QTransform(), font);
        it = cache.insert(key, laidOut);
    }
    return *it;
}
