#pragma once

#include <QString>

// Text that came from outside (a server's reply, a device's record, a file's header) on its way
// to a terminal, a pane or a message: control characters could move the cursor, recolour or
// retitle a terminal, or hide what follows.

// Whether text holds a control character (codes 0-31, 127 and 128-159; TAB, CR and LF included).
bool HasControlChars(const QString& text);

// text with each control character written as an escape: "\t", "\r", "\n", "\\x1B", "\\u0085".
// With maxChars >= 0, text longer than that is cut there and " ... (N more characters)" follows.
QString ShownText(const QString& text, qsizetype maxChars = -1);

// How much of a server's or a file's message an error text keeps.
inline constexpr qsizetype kMaxShownMessage = 300;
