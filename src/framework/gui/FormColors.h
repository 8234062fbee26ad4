#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

// A 00BBGGRR colour value as a QColor.
QColor ColorFromBgr(uint32_t bgr);

// The window's colour scheme: the window's background TagColor1; panels (QFrame), labels, edits
// (QLineEdit, QTextEdit, QPlainTextEdit), item views and the inner combo boxes of pickers
// (property "kvPicker" = true) take TagColor1/2/3 when their integer property "Tag" is 1/2/3, and
// keep their colour otherwise; plain combo boxes and memos (QPlainTextEdit without the property
// "kvRichText" = true, which marks a rich-text pane) then take TagColor3 whatever their Tag. The
// colour goes to the palette's Window and Base roles.
void ApplyFormColors(QWidget* window);

// Sets the "Tag" property a control carries for the colour scheme.
void SetTag(QWidget* control, int tag);
