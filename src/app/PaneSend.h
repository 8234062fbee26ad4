#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// What the panes' send controls write to the device. Pane 0 is the monitor channel (bytes as they
// are), pane 1 the terminal channel (bit 7 set on every byte).

// "Send": the line, CR LF, in Windows-1252.
QByteArray PaneSendBytes(int pane, const QString& line);

// A key typed in direct mode: the low 8 bits of the character, bit 7 cleared or set.
QByteArray PaneKeyByte(int pane, QChar key);
