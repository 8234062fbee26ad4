#include "framework/LibLifecycle.h"

#include "framework/ActivityCounters.h"
#include "framework/AppIni.h"
#include "framework/DebugMode.h"
#include "framework/DstTable.h"
#include "framework/FileLock.h"
#include "framework/GetGlobalIP.h"
#include "framework/MachineIdentity.h"
#include "framework/TimeServer.h"
#include "framework/WindowColors.h"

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

bool KvLibStartup()
{
    TLibHooks& h = LibHooks();
    StartTimeThread(); // before everything, so the corrected clock is usable
    DebugMode = true;  // 1
    if (h.handedToRunningInstance && h.handedToRunningInstance()) // 2
        return false;
    ClearGlobalIPStop();   // 3
    SetDefaultTagColors(); // 4
    ResetLockCounter();    // 5
    ReadMachineIdentity(); // 6
    BuildDstTable();       // 7
    AppIni();              // 8: created here, before any worker thread can ask for it; the log lock is static
    Run(h.loadLanguage);
    TakeStartTime(); // 9
    ResetActivityCounters();
    return true;
}

void KvLibShutdown()
{
    TLibHooks& h = LibHooks();
    SetGlobalIPStop();      // 1: also waits for a running lookup, which writes settings
    Run(h.releaseLanguage); // 2
    // 3: the summer/winter table is static
    ReleaseAppIni();   // 4
    ReportHeldLocks(); // 5
    // 6: the log lock is static
    StopTimeThread();
}
