#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

// A group box of exclusive radio buttons, one per item; the settings keep its item index
// ("RG_" + name), not its buttons.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex NOTIFY itemIndexChanged)

public:
    explicit TRadioGroup(const QString& title = QString(), QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    QStringList Items() const;
    int ItemIndex() const; // -1 when none is selected
    void SetItemIndex(int index);

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup* m_group;
    QVBoxLayout* m_layout;
};
