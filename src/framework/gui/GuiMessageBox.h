#pragma once

// Sets the message-box hook of framework/MessageBoxHook.h to a QMessageBox (warning, OK); the hook
// runs on the window thread, where ShowMessageBox delivers every box.
void InstallGuiMessageBoxHook();
