#pragma once

#include <QString>
#include <functional>

// Message boxes from code below the windows go through one hook, which the application sets to a
// real message box and tests set to a recorder. Without a hook the text goes to qWarning.
//
// Threads: ShowMessageBox may be called from any thread. The hook always runs on the thread of
// the application object (the window thread): called there, ShowMessageBox runs the hook at once;
// called from another thread, it posts the box to the window thread and returns at once, so a
// worker never waits for a person. Without an application object the hook runs on the caller's
// thread. SetMessageBoxHook may be called from any thread; a box already posted is shown by the
// hook set when it arrives.
void SetMessageBoxHook(std::function<void(const QString& title, const QString& text)> hook);
void ShowMessageBox(const QString& title, const QString& text);
