#include "framework/TextTrim.h"

// Codes 0-32 are trimmed, but DEL and codes above it are not. For example, "\t ab \r\n" becomes
// "ab".
QString TrimText(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}
