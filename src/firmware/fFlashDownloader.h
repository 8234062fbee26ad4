#pragma once

#include "framework/gui/KVForm.h"

class QAbstractButton;

// The flash tool window, "frmFlashDownloader": it only keeps the path and type of the chip
// vendor's programmer. No button shows it: SetEnablebutton ignores the one it is handed.
class TfrmFlashDownloader : public TKVForm
{
    Q_OBJECT
public:
    explicit TfrmFlashDownloader(QWidget* parent = nullptr);

    void SetEnablebutton(QAbstractButton* button) { (void)button; }
};
