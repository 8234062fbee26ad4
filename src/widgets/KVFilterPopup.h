#pragma once

#include "widgets/ListFilter.h"

#include <QListWidget>

// The filter pop-up of a TKVListBox column: a three-state check list of the column's distinct
// values (checked shows, unchecked hides, greyed forces). It closes when the mouse leaves it or
// on a right click. ChecksChanged follows every change of a box.
class TKVFilterPopup : public QListWidget
{
    Q_OBJECT
public:
    explicit TKVFilterPopup(QWidget* parent);

    void Fill(const QStringList& texts, const QList<TFilterCheck>& checks);
    QStringList Texts() const;
    QList<TFilterCheck> Checks() const;
    void SetCheck(int row, TFilterCheck check);

signals:
    void ChecksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
