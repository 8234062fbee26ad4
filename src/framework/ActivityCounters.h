#pragma once

// Counters of user activity for the machine identity record: key presses and mouse clicks since
// the main window first showed. Each stops at 255.
int KeyCount();
int ClickCount();
void CountKey();
void CountClick();
void ResetActivityCounters();
