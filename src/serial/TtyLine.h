#pragma once

// Line settings of a terminal device through the kernel's termios2 interface, which takes any
// rate (500000, 1000000, and the steps between the classic ones) in the same call as the rest.

// Raw line: no byte is translated or swallowed (no CR/LF mapping, no flow-control characters, no
// echo or signals), reads return at once, data bits 5-8, parity 'N', 'E' or 'O', two stop bits,
// no hardware flow control, modem-status lines ignored. False when the device refuses.
bool SetTtyLine(int fd, int baud, int bits, char parity);
bool SetTtyRate(int fd, int baud);
int GetTtyRate(int fd); // 0 when the device cannot say
