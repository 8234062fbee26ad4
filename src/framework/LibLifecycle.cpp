#include "LibLifecycle.h"

#include "AppIni.h"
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

bool KvLibStartup()
{
    TLibHooks& h = LibHooks();
    Run(h.startTimeThread);
    Run(h.debugModeOn);
    if (h.handedToRunningInstance && h.handedToRunningInstance())
        return false;
    Run(h.clearGlobalIpStop);
    SetDefaultTagColors();
    Run(h.resetLockCounter);
    Run(h.readMachineIdentity);
    Run(h.buildDstTable);
    AppIni(); // created here, before any worker thread can ask for it
    Run(h.createLogAndLanguage);
    Run(h.takeStartTime);
    return true;
}

void KvLibShutdown()
{
    TLibHooks& h = LibHooks();
    Run(h.setGlobalIpStop);
    Run(h.releaseLanguage);
    Run(h.releaseDstTable);
    ReleaseAppIni();
    Run(h.reportHeldLocks);
    Run(h.releaseLogLock);
    Run(h.stopTimeThread);
}
