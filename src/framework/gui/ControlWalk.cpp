/*
 * Collects a window's named controls depth first. A child that is itself a window is skipped with
 * its whole subtree. An unnamed widget is not listed, but its children still are, and a
 * "kvOwnsChildren" widget is listed but not entered.
 */
#include "framework/gui/ControlWalk.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QWidget>

namespace {

void Walk(QWidget* parent, QList<QWidget*>& out)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue; // another window keeps its own controls
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            out.append(widget);
        if (!widget->property("kvOwnsChildren").toBool())
            Walk(widget, out);
    }
}

} // namespace

QList<QWidget*> WindowControls(QWidget* window)
{
    QList<QWidget*> out;
    Walk(window, out);
    return out;
}

QHeaderView* StandaloneHeader(QWidget* w)
{
    auto* header = qobject_cast<QHeaderView*>(w);
    if (!header || !header->model() || qobject_cast<QAbstractItemView*>(header->parentWidget()))
        return nullptr;
    return header;
}
