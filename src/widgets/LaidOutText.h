#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>

// A short text laid out once for a font and kept, so that painting it again (a plot's legend at
// every redraw, a list cell at every repaint) draws glyphs without shaping the text each time.
// The cache is per thread and holds a few hundred texts (whatever their fonts); the
// reference is good until the next call on the same thread.
const QStaticText& LaidOutText(const QFont& font, const QString& text);
