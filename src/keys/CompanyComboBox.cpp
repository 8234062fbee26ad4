#include "keys/CompanyComboBox.h"

void TCompanyComboBox::showPopup()
{
    emit dropDown();
    QComboBox::showPopup();
}

void TCompanyComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // A click on an entry closes the list before it changes the current entry: tell the owner
    // once that has happened.
    QMetaObject::invokeMethod(this, &TCompanyComboBox::closeUp, Qt::QueuedConnection);
}
