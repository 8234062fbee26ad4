#pragma once

#include <functional>

// The library's start-up and shutdown, which main() runs around the program's windows. The
// library's own steps run directly; these hooks are the steps owned outside this folder, set by
// their owners before start-up. A hook nobody set is skipped.
struct TLibHooks
{
    std::function<bool()> handedToRunningInstance; // start-up step 2: true ends this process (exit 0)
    std::function<void()> loadLanguage;            // start-up step 8
    std::function<void()> releaseLanguage;         // shutdown step 2
};

TLibHooks& LibHooks();

// Returns false when another instance took the command line and this process is to end.
bool KvLibStartup();
void KvLibShutdown();
