#pragma once

#include "framework/gui/AccessibleNames.h"

#include <QPushButton>

// A button of the terminal window, named by its role (objectName and accessible description).
// A toggle button stays down until it is clicked again. No button is the window's default, and
// a click does not take the keyboard focus away from the edit field the user types in.
inline QPushButton* NamedButton(const QString& caption, const QString& name, bool toggle, QWidget* parent)
{
    auto* b = NameControl(new QPushButton(caption, parent), name);
    b->setCheckable(toggle);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
