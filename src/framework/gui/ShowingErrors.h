#pragma once

#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"

#include <QGuiApplication>
#include <utility>

// Runs what a user's action on a window starts. An error it raises (a settings file that cannot
// be written, a log file that cannot be cleared) must not escape into the event loop, which would
// end the program: it is shown in a message box with its text, titled with the program's name as
// the windows' unhandled errors are (or with title), and the window goes on.
template <typename F>
void ShowingErrors(F&& action, const QString& title = QGuiApplication::applicationDisplayName())
{
    try {
        std::forward<F>(action)();
    } catch (const KvError& e) {
        ShowMessageBox(title, e.message());
    }
}
