#include "firmware/fFlashDownloader.h"

TfrmFlashDownloader::TfrmFlashDownloader(QWidget* parent) : TKVForm(QStringLiteral("frmFlashDownloader"), parent)
{
    setWindowTitle(QStringLiteral("frmFlashDownloader"));
    resize(852, 462);
}
