#pragma once

// SIGTERM, SIGINT and SIGHUP close the main window (TKVForm::MainForm()) as its close box does,
// so its settings are saved and its port and threads released; with no main window they quit the
// application. Call once from main after the application object exists.
void CloseMainFormOnSignals();
