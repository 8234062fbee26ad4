/*
 * A plain-text layout that reports any removal without added text as at most one removed
 * character.
 */
#include "widgets/MemoPaneLayout.h"

#include <algorithm>

TMemoPaneLayout::TMemoPaneLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

void TMemoPaneLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (charsAdded == 0)
        charsRemoved = std::min(charsRemoved, 1);
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
