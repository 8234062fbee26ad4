#pragma once

#include "app/ToolWindows.h"
#include "keys/fKeysTool.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

// Shows the main window as main does and waits for the start-up login that follows the first
// show (bounded by the key server's time-out). For tests of the program's windows.
inline void ShowToolWindows(TToolWindows& tool)
{
    bool loginChecked = false;
    const QMetaObject::Connection checked = QObject::connect(&tool.keysTool, &TfrmKeysTool::loginChecked,
                                                             [&loginChecked] { loginChecked = true; });
    tool.form22.show();
    EXPECT_TRUE(WaitUntil([&] { return loginChecked; }, 60000));
    QObject::disconnect(checked);
}
