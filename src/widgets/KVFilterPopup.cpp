/*
 * A three-state check list that the owner fills with texts and states, reads back through Texts
 * and Checks, and changes row by row with SetCheck. Every item change is relayed as ChecksChanged,
 * except during Fill, where signals are blocked. The list hides itself on a right click in its
 * viewport or when the mouse leaves it.
 */
#include "widgets/KVFilterPopup.h"

#include <QMouseEvent>

TKVFilterPopup::TKVFilterPopup(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("clb"));
    setAccessibleDescription(QStringLiteral("clb"));
    setMouseTracking(true);
    // The filter sits on the viewport because mouse presses on the items arrive there, not at the
    // list widget itself.
    viewport()->installEventFilter(this);
    // Changes made by SetCheck also come through here, so the owner hears of them as ChecksChanged
    // too.
    connect(this, &QListWidget::itemChanged, this, [this] { emit ChecksChanged(); });
}

void TKVFilterPopup::Fill(const QStringList& texts, const QList<TFilterCheck>& checks)
{
    // Blocking signals stops clear() and setCheckState from emitting itemChanged, so filling the
    // list sends no ChecksChanged.
    const QSignalBlocker block(this);
    clear();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts[i], this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
        // Rows past the end of checks stay Checked: three texts with checks {Unchecked} give
        // Unchecked, Checked, Checked.
        item->setCheckState(Qt::Checked);
        if (i < checks.size() && checks[i] == TFilterCheck::Unchecked)
            item->setCheckState(Qt::Unchecked);
        else if (i < checks.size() && checks[i] == TFilterCheck::Greyed)
            item->setCheckState(Qt::PartiallyChecked);
    }
}

QStringList TKVFilterPopup::Texts() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

QList<TFilterCheck> TKVFilterPopup::Checks() const
{
    QList<TFilterCheck> out;
    for (int i = 0; i < count(); ++i) {
        switch (item(i)->checkState()) {
        case Qt::Unchecked:
            out.append(TFilterCheck::Unchecked);
            break;
        case Qt::PartiallyChecked:
            out.append(TFilterCheck::Greyed);
            break;
        // Any other check state is reported as Checked.
        default:
            out.append(TFilterCheck::Checked);
            break;
        }
    }
    return out;
}

void TKVFilterPopup::SetCheck(int row, TFilterCheck check)
{
    // Rows outside the list are ignored.
    if (row < 0 || row >= count())
        return;
    item(row)->setCheckState(check == TFilterCheck::Unchecked ? Qt::Unchecked
                             : check == TFilterCheck::Greyed  ? Qt::PartiallyChecked
                                                              : Qt::Checked);
}

bool TKVFilterPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        hide();
        // Returning true consumes the press, so the list never treats it as a click on an item.
        return true;
    }
    return QListWidget::eventFilter(watched, event);
}

void TKVFilterPopup::leaveEvent(QEvent* event)
{
    hide();
    QListWidget::leaveEvent(event);
}
