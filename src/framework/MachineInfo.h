#pragma once

#include <QString>

// The machine identity record the key server gets when a key is registered: tab-separated fields
// "e=" program file, "f=" ExeVersion, "g=" ComputerName, "h=" LoginName, "i=" VolumeSerial,
// "j=" (empty), "k=" GlobalIP, "l=" desktop width,height, "m=" main window id, "n=" StartTime as
// yyMMddhhMMss, "o=" seconds since start, "p=" KeyCount and ClickCount as two hex digits each,
// "q=" LocalIP. The text keeps only what Windows-1252 can hold. Also starts a public-IP lookup.
QString MachineInfo();

// Seconds in ms, rounded to the nearest whole number with halves to even.
qint64 RoundMsToSeconds(qint64 ms);
