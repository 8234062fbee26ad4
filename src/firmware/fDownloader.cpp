#include "firmware/fDownloader.h"

#include "widgets/ShowButton.h"

TfrmDownloader::TfrmDownloader(QWidget* parent) : TKVForm(QStringLiteral("frmDownloader"), parent)
{
    setWindowTitle(QStringLiteral("Downloader"));
    resize(1061, 669);
}

void TfrmDownloader::SetEnablebutton(QAbstractButton* button)
{
    new TShowButtonLink(this, button);
}
