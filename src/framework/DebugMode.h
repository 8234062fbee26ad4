#pragma once

#include <atomic>

// On from library start-up until the main window switches it off; while on, pane lines are also
// copied to the monthly text logs. Read from any thread.
extern std::atomic<bool> DebugMode;
