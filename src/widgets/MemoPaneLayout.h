#pragma once

#include <QPlainTextDocumentLayout>

// The layout of a pane's document. A pane loses its first lines at every tick once it is full;
// QPlainTextDocumentLayout takes the number of characters removed as a span of the text that
// remains and lays out again as many of the lines after the cut, although only the first of them
// changed (it now starts the document). Here a removal marks only the block that holds its
// position as changed: every block after it is the same text as before, with the same layout.
class TMemoPaneLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    explicit TMemoPaneLayout(QTextDocument* document);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
