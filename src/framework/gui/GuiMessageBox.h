#pragma once

// Sets the message-box hook of framework/MessageBoxHook.h to a QMessageBox (warning, OK) shown on
// the window thread; a box asked for on another thread is queued there, never shown from it.
void InstallGuiMessageBoxHook();
