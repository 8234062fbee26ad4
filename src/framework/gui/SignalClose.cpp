/*
 * Turns a termination request from TTermSignals into closing the main window, or quitting when no
 * main window exists.
 */
#include "framework/gui/SignalClose.h"

#include "framework/TermSignals.h"
#include "framework/gui/KVForm.h"

#include <QCoreApplication>

void CloseMainFormOnSignals()
{
    QObject::connect(&TTermSignals::Instance(), &TTermSignals::terminateRequested, qApp, [](int) {
        if (TKVForm* main = TKVForm::MainForm())
            main->close();
        else
            QCoreApplication::quit();
    });
}
