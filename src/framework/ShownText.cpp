/*
 * Makes outside text safe to show by turning control characters into visible escapes, and
 * optionally cuts it to a length.
 */
#include "framework/ShownText.h"

#include <algorithm>

namespace {

bool IsControl(QChar c)
{
    const char16_t u = c.unicode();
    // Codes 0-31, 127 and the C1 range 128-159 count as control. A space (32) is printable.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

} // namespace

bool HasControlChars(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), IsControl);
}

QString ShownText(const QString& text, qsizetype maxChars)
{
    // A negative maxChars means no limit. With maxChars 5 and an 8-character text, 5 are kept.
    const qsizetype kept = maxChars >= 0 ? std::min(text.size(), maxChars) : text.size();
    QString shown;
    // The 16 spare characters leave room for a few escapes or the length note.
    shown.reserve(kept + 16);
    for (qsizetype i = 0; i < kept; ++i) {
        const QChar c = text.at(i);
        if (!IsControl(c)) {
            shown.append(c);
            continue;
        }
        switch (c.unicode()) {
        case u'\t':
            shown.append(QLatin1String("\\t"));
            break;
        case u'\r':
            shown.append(QLatin1String("\\r"));
            break;
        case u'\n':
            shown.append(QLatin1String("\\n"));
            break;
        default:
            const bool ascii = c.unicode() < 0x80;
            shown.append(ascii ? QLatin1String("\\x") : QLatin1String("\\u"));
            shown.append(
                QStringLiteral("%1").arg(c.unicode(), ascii ? 2 : 4, 16, QLatin1Char('0')).toUpper());
        }
    }
    if (kept < text.size())
        shown += QStringLiteral(" ... (%1 more characters)").arg(text.size() - kept);
    return shown;
}
