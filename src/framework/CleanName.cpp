/*
 * Upper-cases the text first, then keeps only ASCII letters, digits and '_'; "a-b 1" gives "AB1".
 */
#include "framework/CleanName.h"

QString CleanName(const QString& text)
{
    QString out;
    const QString upper = text.toUpper();
    out.reserve(upper.size());
    for (QChar ch : upper) {
        const char16_t u = ch.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            out.append(ch);
    }
    return out;
}
