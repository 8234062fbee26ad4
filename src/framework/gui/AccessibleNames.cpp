/*
 * Sets a control's name as both its objectName and its accessible description;
 * DescribeNamedControls fills only empty descriptions, so those set here stay.
 */
#include "framework/gui/AccessibleNames.h"

#include "framework/gui/ControlWalk.h"

#include <QWidget>

void NameWidget(QWidget* control, const QString& name)
{
    control->setObjectName(name);
    control->setAccessibleDescription(name);
}

void DescribeNamedControls(QWidget* window)
{
    for (QWidget* w : WindowControls(window)) {
        if (w->accessibleDescription().isEmpty())
            w->setAccessibleDescription(w->objectName());
    }
}
