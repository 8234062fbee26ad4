#pragma once

#include <QString>

// The text rules of appending a line to a rich-text pane; the pane widget applies them.

// Every character outside 32..127 becomes "|", so control characters never reach a pane.
QString MemoLineText(const QString& text);

// A pane counts 14 pixels a line and at least 26 pixels of height; after a line is appended,
// first lines are deleted while it holds this many lines or more.
int MemoLineLimit(int clientHeight);

// How many first lines to delete from a pane holding lineCount lines.
int MemoLinesToDelete(int lineCount, int clientHeight);
