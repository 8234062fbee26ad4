#pragma once

#include <QComboBox>

// A drop-down list that tells its owner before it opens, so the port list can be rebuilt each
// time it drops down.
class TPortComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit dropDown();
        QComboBox::showPopup();
    }

signals:
    void dropDown();
};
