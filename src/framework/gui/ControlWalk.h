#pragma once

#include <QList>

class QWidget;

// The controls of a window in component order (depth first, children in creation order): the
// widgets with an objectName of their own, not Qt-internal ("qt_..."), and not inside a widget
// with the property "kvOwnsChildren" = true. The window itself is not in the list.
QList<QWidget*> WindowControls(QWidget* window);
