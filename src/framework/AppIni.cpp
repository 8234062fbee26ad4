/*
 * Creates the single settings store on first use under a mutex, and releases it on request; a
 * later call creates a new one.
 */
#include "framework/AppIni.h"

#include "framework/ProgramPath.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_appIniMutex; // guards creation and release only
std::unique_ptr<TKVIniFile> g_appIni;

} // namespace

TKVIniFile& AppIni()
{
    std::lock_guard lock(g_appIniMutex);
    if (!g_appIni)
        g_appIni = std::make_unique<TKVIniFile>(SettingsPath());
    // The reference stays valid only until ReleaseAppIni.
    return *g_appIni;
}

void ReleaseAppIni()
{
    std::lock_guard lock(g_appIniMutex);
    g_appIni.reset();
}
