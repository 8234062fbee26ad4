#pragma once

#include <QString>

class QWidget;

// Names a control as the program's documents name it: the name becomes its objectName (the
// settings and language-file key) and its accessible description, so assistive technologies and
// UI automation find it. The accessible name (what a screen reader says) stays what Qt derives
// from the visible caption; a control without one (panes, edits, lists, panels, pickers, plots,
// progress bars) is otherwise left as Qt exposes it. Returns control, for chaining.
template <typename W>
W* NameControl(W* control, const QString& name);
void NameWidget(QWidget* control, const QString& name);

// Gives every named control of window (see ControlWalk.h) its name as accessible description,
// for controls that were named with setObjectName only. TKVForm does it at Initialize.
void DescribeNamedControls(QWidget* window);

template <typename W>
W* NameControl(W* control, const QString& name)
{
    NameWidget(control, name);
    return control;
}
