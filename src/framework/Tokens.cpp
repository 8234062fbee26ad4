#include "framework/Tokens.h"

#include "framework/TextTrim.h"

// For example, text "a,b,c" with ',' returns "a" and leaves "b,c". Text "a," returns "a" and
// leaves an empty text.
QString GetToken(QString& text, QChar sep, bool trim)
{
    QString result;
    const qsizetype at = text.indexOf(sep);
    if (at < 0) {
        result = text;
        text.clear();
    } else {
        result = text.left(at);
        text.remove(0, at + 1);
    }
    return trim ? TrimText(result) : result;
}

QString GetKeyValue(const QString& key, QString& text, QChar sep)
{
    if (text.isEmpty())
        return {};
    // Spaces next to sep are removed here, but not when sep is itself a space or tab.
    if (sep != QChar(' ') && sep != QChar('\t')) {
        const QString before = QString(' ') + sep;
        const QString after = QString(sep) + ' ';
        while (text.contains(before))
            text.replace(before, QString(sep));
        while (text.contains(after))
            text.replace(after, QString(sep));
    }
    // Wrapping text in seps lets the first field match sep+key and the last field find a closing
    // sep.
    text = sep + text + sep;
    const qsizetype at = text.indexOf(sep + key);
    if (at < 0)
        return {};
    const qsizetype valueStart = at + 1 + key.size();
    const qsizetype valueEnd = text.indexOf(sep, valueStart);
    const QString value = text.mid(valueStart, valueEnd - valueStart);
    // For example, key "b=" in ";a=1;b= 2;c=3;" removes ";b= 2", leaving ";a=1;c=3;", and returns
    // "2".
    text.remove(at, valueEnd - at);
    return TrimText(value);
}
