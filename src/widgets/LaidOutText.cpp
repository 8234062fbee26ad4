#include "widgets/LaidOutText.h"

#include <QHash>
#include <QTransform>
#include <unordered_map>

namespace {

constexpr qsizetype kMaxTexts = 512;

// Per thread: the texts of each font (by its key), and the font asked for last, so that a run of
// texts in one font (a plot's legend, a list's cells) neither builds the font's key nor looks it up.
struct TTextCache
{
    std::unordered_map<QString, QHash<QString, QStaticText>> byFont; // values stay put on insert
    qsizetype count = 0;
    QFont lastFont;
    QHash<QString, QStaticText>* lastTexts = nullptr;
};

} // namespace

const QStaticText& LaidOutText(const QFont& font, const QString& text)
{
    thread_local TTextCache cache;
    if (!cache.lastTexts || !(font == cache.lastFont)) {
        cache.lastFont = font;
        cache.lastTexts = &cache.byFont[font.key()];
    }
    auto it = cache.lastTexts->find(text);
    if (it != cache.lastTexts->end())
        return *it;
    if (cache.count >= kMaxTexts) {
        cache.byFont.clear();
        cache.count = 0;
        cache.lastTexts = &cache.byFont[font.key()];
    }
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::ModerateCaching);
    laidOut.prepare(QTransform(), font);
    ++cache.count;
    return *cache.lastTexts->insert(text, laidOut);
}
