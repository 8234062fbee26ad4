#include "framework/gui/GuiMessageBox.h"

#include "framework/MessageBoxHook.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

void InstallGuiMessageBoxHook()
{
    SetMessageBoxHook([](const QString& title, const QString& text) {
        auto show = [title, text] {
            QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, QApplication::activeWindow());
            box.exec();
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    });
}
