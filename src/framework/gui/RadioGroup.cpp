/*
 * A group box that holds one radio button per item, with each button's id equal to its item's
 * position, so the item index is the checked id.
 */
#include "framework/gui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    setProperty("kvOwnsChildren", true); // its buttons are stored as the item index
    // idToggled fires for the button being unchecked and for the one being checked; only the
    // checked one emits, once per change.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit itemIndexChanged(ItemIndex());
    });
}

void TRadioGroup::SetItems(const QStringList& items)
{
    for (QAbstractButton* button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // The id is the position, so checkedId is the item index and the new buttons start
        // unchecked, giving -1.
        m_group->addButton(button, i);
        m_layout->addWidget(button);
    }
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton* button : m_group->buttons())
        items.append(button->text());
    return items;
}

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // A valid index checks its button and the toggle handler emits the signal.
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = m_group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for the uncheck; the -1 is emitted here because the handler ignores unchecks.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
        emit itemIndexChanged(-1);
    }
}
