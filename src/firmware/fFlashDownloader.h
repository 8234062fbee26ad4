#pragma once

#include "framework/gui/KVForm.h"

class QAbstractButton;
class QComboBox;
class QTabWidget;
class TFileCombobox1;
class TMemoPane;

// The flash tool window, "frmFlashDownloader": it only keeps the path of the chip vendor's
// programmer (the picker's history) and the programmer type. It has no behaviour, registers no
// queue and runs nothing; no button shows it: SetEnablebutton ignores the one it is handed.
class TfrmFlashDownloader : public TKVForm
{
    Q_OBJECT
public:
    explicit TfrmFlashDownloader(QWidget* parent = nullptr);

    void SetEnablebutton(QAbstractButton* button) { (void)button; }

    void Initialize() override;

private:
    void BuildControls();

    QTabWidget* PageControl1 = nullptr;
    TFileCombobox1* fcbToolExe = nullptr;
    QComboBox* cbProgrammer = nullptr;
    TMemoPane* edLog = nullptr;
};
