#pragma once

#include <functional>

// The library's start-up and shutdown, which main() runs around the program's windows. Each step
// is a hook that the subsystem owning it sets before start-up; a step nobody set is skipped.
struct TLibHooks
{
    // Start-up, in this order.
    std::function<void()> startTimeThread;         // before everything, so the clock is usable
    std::function<void()> debugModeOn;             // 1
    std::function<bool()> handedToRunningInstance; // 2: true ends this process with exit code 0
    std::function<void()> clearGlobalIpStop;       // 3
    // 4: the window colours are the library's own
    std::function<void()> resetLockCounter;     // 5
    std::function<void()> readMachineIdentity;  // 6
    std::function<void()> buildDstTable;        // 7
    std::function<void()> createLogAndLanguage; // 8
    std::function<void()> takeStartTime;        // 9

    // Shutdown, in this order.
    std::function<void()> setGlobalIpStop; // 1
    std::function<void()> releaseLanguage; // 2
    std::function<void()> releaseDstTable; // 3
    // 4: the settings store is the library's own
    std::function<void()> reportHeldLocks; // 5
    std::function<void()> releaseLogLock;  // 6
    std::function<void()> stopTimeThread;  // after everything
};

TLibHooks& LibHooks();

// Returns false when another instance took the command line and this process is to end.
bool KvLibStartup();
void KvLibShutdown();
