/*
 * Loads and saves a window's named controls in its settings section. LoadControls and SaveControls
 * walk the same WindowControls list with the same order of type tests, so each control matches one
 * kind and both sides use one key: the kind's prefix plus the objectName. Loading passes the
 * control's current value as the default, so a missing key leaves the control as it was built.
 */
#include "framework/gui/ControlSettings.h"

#include "framework/FormSettings.h"
#include "framework/gui/ControlWalk.h"
#include "framework/gui/RadioGroup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

namespace {

QString HeaderKey(const QString& name, int section)
{
    // Name "Grid" and section 2 give "HC_Grid_W2".
    return QStringLiteral("HC_") + name + QStringLiteral("_W") + QString::number(section);
}

// The active page as its position among the visible tabs, and back.
int VisiblePosition(const QTabWidget* tabs)
{
    // Counts the visible tabs before the current one: with tabs 0, 1 (hidden) and 2, current tab 2
    // gives 1.
    int position = 0;
    for (int i = 0; i < tabs->currentIndex(); ++i)
        position += tabs->isTabVisible(i) ? 1 : 0;
    return position;
}

int PageAtVisiblePosition(const QTabWidget* tabs, int position)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        // Returns the index of the visible tab at that position, so position 1 in the example
        // above gives 2; returns -1 when fewer tabs are visible.
        if (position-- == 0)
            return i;
    }
    return -1;
}

bool IsSpeedButton(QWidget* w)
{
    auto* button = qobject_cast<QAbstractButton*>(w);
    // Check boxes and radio buttons are checkable buttons too, so they are excluded here.
    return button && button->isCheckable() && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w);
}

} // namespace

void LoadControls(QWidget* window, const TFormSettings& s)
{
    for (QWidget* w : WindowControls(window)) {
        const QString name = w->objectName();
        // A section without a stored key keeps its present width, because that width is the
        // default.
        if (QHeaderView* header = StandaloneHeader(w)) {
            for (int i = 0; i < header->count(); ++i)
                header->resizeSection(i, s.LoadRegInteger(HeaderKey(name, i), header->sectionSize(i), false));
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setChecked(s.LoadRegBool(QStringLiteral("CB_") + name, check->isChecked(), false));
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            radio->setChecked(s.LoadRegBool(QStringLiteral("RB_") + name, radio->isChecked(), false));
        } else if (auto* group = qobject_cast<TRadioGroup*>(w)) {
            group->SetItemIndex(s.LoadRegInteger(QStringLiteral("RG_") + name, group->ItemIndex(), false));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // A password edit is never written, but one stored by an older version still reads.
            edit->setText(s.LoadRegString(QStringLiteral("ED_") + name, edit->text(), false));
        } else if (auto* slider = qobject_cast<QSlider*>(w)) {
            slider->setValue(s.LoadRegInteger(QStringLiteral("TB_") + name, slider->value(), false));
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int position = s.LoadRegInteger(QStringLiteral("PC_") + name, VisiblePosition(tabs), false);
            // The range check uses the tab count, and PageAtVisiblePosition gives -1 for a
            // position past the visible tabs, so in either case a bad stored value leaves the
            // current page.
            const int page =
                position >= 0 && position < tabs->count() ? PageAtVisiblePosition(tabs, position) : -1;
            if (page >= 0)
                tabs->setCurrentIndex(page);
        } else if (IsSpeedButton(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            button->setChecked(s.LoadRegBool(QStringLiteral("SB_") + name, button->isChecked(), false));
        }
    }
}

void SaveControls(QWidget* window, const TFormSettings& s)
{
    for (QWidget* w : WindowControls(window)) {
        const QString name = w->objectName();
        if (QHeaderView* header = StandaloneHeader(w)) {
            for (int i = 0; i < header->count(); ++i)
                s.SaveRegInteger(HeaderKey(name, i), header->sectionSize(i), false);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            s.SaveRegBool(QStringLiteral("CB_") + name, check->isChecked(), false);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            s.SaveRegBool(QStringLiteral("RB_") + name, radio->isChecked(), false);
        } else if (auto* group = qobject_cast<TRadioGroup*>(w)) {
            s.SaveRegInteger(QStringLiteral("RG_") + name, group->ItemIndex(), false);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Text in any echo mode other than Normal is not saved, so password text stays out of
            // the settings.
            if (edit->echoMode() == QLineEdit::Normal)
                s.SaveRegString(QStringLiteral("ED_") + name, edit->text(), false);
        } else if (auto* slider = qobject_cast<QSlider*>(w)) {
            s.SaveRegInteger(QStringLiteral("TB_") + name, slider->value(), false);
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Stored as the position among the visible tabs, the same measure LoadControls reads
            // back.
            s.SaveRegInteger(QStringLiteral("PC_") + name, VisiblePosition(tabs), false);
        } else if (IsSpeedButton(w)) {
            s.SaveRegBool(QStringLiteral("SB_") + name, static_cast<QAbstractButton*>(w)->isChecked(), false);
        }
    }
}
