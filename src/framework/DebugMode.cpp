#include "DebugMode.h"

std::atomic<bool> DebugMode{false};
