/*
 * Builds one pane's control bar as a two-row grid. Each control gets its caption and a name made
 * from the pane prefix, so pane "Mon" gives "btnMonSend". The picker takes its name from the
 * caller and gets the log file filter. Column 2, which holds the edit field and the picker, takes
 * all spare width, while the five buttons keep 60 x 21 pixels.
 */
#include "app/PaneControls.h"

#include "app/NamedButton.h"
#include "framework/gui/AccessibleNames.h"
#include "widgets/uFileCombobox1.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The filter alternates descriptions and their patterns, separated by '|'.
const QString kLogFilter = QStringLiteral("Text bestanden(*.txt)|*.TXT|Alle bestanden (*.*)|*.*");

} // namespace

TPaneControls::TPaneControls(const QString& pane, const QString& pickerName, QWidget* parent)
    : QWidget(parent)
{
    // The bar's height is fixed; margins, spacing and both rows are laid out inside kHeight
    // pixels.
    setFixedHeight(kHeight);
    Direct = NamedButton(QStringLiteral("Direct"), QStringLiteral("btn%1Direct").arg(pane), true, this);
    Send = NamedButton(QStringLiteral("Send"), QStringLiteral("btn%1Send").arg(pane), false, this);
    Tx = NameControl(new QLineEdit(this), QStringLiteral("ed%1Tx").arg(pane));
    ClearTx = NamedButton(QStringLiteral("Clear"), QStringLiteral("btnClear%1Tx").arg(pane), false, this);
    LogOn = NamedButton(QStringLiteral("Log On"), QStringLiteral("btn%1LogfileOn").arg(pane), true, this);
    LogLabel =
        NameControl(new QLabel(QStringLiteral("Logfile"), this), QStringLiteral("lbl%1Logfile").arg(pane));
    Picker = NameControl(new TFileCombobox1(this), pickerName);
    Picker->setFilter(kLogFilter);
    LogClear =
        NamedButton(QStringLiteral("Clear"), QStringLiteral("btn%1LogfileClear").arg(pane), false, this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 1, 2, 1);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    grid->addWidget(Direct, 0, 0);
    grid->addWidget(Send, 0, 1);
    grid->addWidget(Tx, 0, 2);
    grid->addWidget(ClearTx, 0, 3);
    grid->addWidget(LogOn, 1, 0);
    grid->addWidget(LogLabel, 1, 1);
    grid->addWidget(Picker, 1, 2);
    grid->addWidget(LogClear, 1, 3);
    grid->setColumnStretch(2, 1);
    // The casts give the initializer list a single element type, QWidget*.
    for (QWidget* w :
         {static_cast<QWidget*>(Direct), static_cast<QWidget*>(Send), static_cast<QWidget*>(ClearTx),
          static_cast<QWidget*>(LogOn), static_cast<QWidget*>(LogClear)})
        w->setFixedSize(60, 21);
    Tx->setFixedHeight(21);
    Picker->setFixedHeight(20);
}
