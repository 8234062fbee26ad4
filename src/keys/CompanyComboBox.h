#pragma once

#include <QComboBox>

// A drop-down list that tells its owner before its list opens (so the list can be fetched then)
// and after it has closed and the choice, if any, has been taken.
class TCompanyComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override;
    void hidePopup() override;

signals:
    void dropDown();
    void closeUp();
};
