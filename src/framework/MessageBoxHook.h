#pragma once

#include <QString>
#include <functional>

// Message boxes from code below the windows go through one hook, which the application sets to a
// real message box and tests set to a recorder. Without a hook the text goes to qWarning.
void SetMessageBoxHook(std::function<void(const QString& title, const QString& text)> hook);
void ShowMessageBox(const QString& title, const QString& text);
