/*
 * The single definition of the DebugMode flag, which starts false.
 */
#include "framework/DebugMode.h"

std::atomic<bool> DebugMode{false};
