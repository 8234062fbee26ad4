#pragma once

#include <QList>

class QHeaderView;
class QWidget;

// The controls of a window in component order (depth first, children in creation order): the
// widgets with an objectName of their own, not Qt-internal ("qt_..."), and not inside a widget
// with the property "kvOwnsChildren" = true. The window itself is not in the list.
QList<QWidget*> WindowControls(QWidget* window);

// w as a header control of its own (with a model), not the header an item view carries (a list
// keeps its own widths and captions); nullptr otherwise.
QHeaderView* StandaloneHeader(QWidget* w);
