/*
 * Colours a window from the tag colours. The window's background takes TagColor1. Each frame, line
 * edit or picker combo box with a "Tag" of 1, 2 or 3 takes that colour on its data area, and plain
 * combo boxes and memos take TagColor3 on Base.
 */
#include "framework/gui/FormColors.h"

#include "framework/WindowColors.h"
#include "framework/gui/ControlWalk.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

void SetRole(QWidget* w, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = w->palette();
    palette.setColor(role, color);
    if (role == QPalette::Base)
        palette.setColor(QPalette::Button, color); // a drop-down list paints its face with Button
    w->setPalette(palette);
    // Qt paints a widget's Window background only when the widget fills its own background.
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
}

// Edits, lists and combo boxes paint their data area with Base; panels and labels with Window.
QPalette::ColorRole DataRole(QWidget* w)
{
    return qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
               ? QPalette::Base
               : QPalette::Window;
}

bool TakesTagColor(QWidget* w)
{
    auto* combo = qobject_cast<QComboBox*>(w);
    if (combo)
        return combo->property("kvPicker").toBool();
    return qobject_cast<QFrame*>(w) || qobject_cast<QLineEdit*>(w);
}

} // namespace

QColor ColorFromBgr(uint32_t bgr)
{
    // 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void SetTag(QWidget* control, int tag)
{
    control->setProperty("Tag", tag);
}

void ApplyFormColors(QWidget* window)
{
    SetRole(window, QPalette::Window, ColorFromBgr(TagColor1));
    for (QWidget* w : WindowControls(window)) {
        if (TakesTagColor(w)) {
            switch (w->property("Tag").toInt()) {
            case 1:
                SetRole(w, DataRole(w), ColorFromBgr(TagColor1));
                break;
            case 2:
                SetRole(w, DataRole(w), ColorFromBgr(TagColor2));
                break;
            case 3:
                SetRole(w, DataRole(w), ColorFromBgr(TagColor3));
                break;
            default:
                break;
            }
        }
        auto* combo = qobject_cast<QComboBox*>(w);
        // A memo, not a rich-text pane that happens to be a QPlainTextEdit ("kvRichText").
        const bool memo = qobject_cast<QPlainTextEdit*>(w) && !w->property("kvRichText").toBool();
        // This runs after the tag step, so a memo (a QFrame whose data role is Base) ends with
        // TagColor3 whatever its Tag, and a non-picker combo box never takes a tag colour.
        if ((combo && !combo->property("kvPicker").toBool()) || memo)
            SetRole(w, QPalette::Base, ColorFromBgr(TagColor3));
    }
}
