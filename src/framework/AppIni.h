#pragma once

#include "framework/KVIniFile.h"

// The shared settings store of the process, on SettingsPath(). Created by the first caller (which
// start-up is, before any worker thread runs) and released by library shutdown.
TKVIniFile& AppIni();
void ReleaseAppIni();
