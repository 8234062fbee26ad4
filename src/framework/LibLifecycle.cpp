#include "LibLifecycle.h"

#include "ActivityCounters.h"
#include "AppIni.h"
#include "DebugMode.h"
#include "DstTable.h"
#include "FileLock.h"
#include "GetGlobalIP.h"
#include "MachineIdentity.h"
#include "TimeServer.h"
#include "WindowColors.h"

namespace {

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

TLibHooks& LibHooks()
{
    static TLibHooks hooks;
    return hooks;
}

// The library's own steps run directly; each hook runs right after the step of the same number,
// for what other folders add there.
bool KvLibStartup()
{
    TLibHooks& h = LibHooks();
    StartTimeThread(); // before everything, so the corrected clock is usable
    Run(h.startTimeThread);
    DebugMode = true; // 1
    Run(h.debugModeOn);
    if (h.handedToRunningInstance && h.handedToRunningInstance()) // 2
        return false;
    ClearGlobalIPStop(); // 3
    Run(h.clearGlobalIpStop);
    SetDefaultTagColors(); // 4
    ResetLockCounter();    // 5
    Run(h.resetLockCounter);
    ReadMachineIdentity(); // 6
    Run(h.readMachineIdentity);
    BuildDstTable(); // 7
    Run(h.buildDstTable);
    AppIni(); // 8: created here, before any worker thread can ask for it; the log lock is static
    Run(h.createLogAndLanguage);
    TakeStartTime(); // 9
    ResetActivityCounters();
    Run(h.takeStartTime);
    return true;
}

void KvLibShutdown()
{
    TLibHooks& h = LibHooks();
    SetGlobalIPStop(); // 1: also waits for a running lookup, which writes settings
    Run(h.setGlobalIpStop);
    Run(h.releaseLanguage); // 2
    Run(h.releaseDstTable); // 3: the table itself is static
    ReleaseAppIni();        // 4
    ReportHeldLocks();      // 5
    Run(h.reportHeldLocks);
    Run(h.releaseLogLock); // 6: the log lock is static
    StopTimeThread();
    Run(h.stopTimeThread);
}
