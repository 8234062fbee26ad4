#include "framework/gui/GuiMessageBox.h"

#include "framework/MessageBoxHook.h"

#include <QApplication>
#include <QMessageBox>

void InstallGuiMessageBoxHook()
{
    // ShowMessageBox runs the hook on the window thread only (a worker's box is posted there).
    SetMessageBoxHook([](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    });
}
