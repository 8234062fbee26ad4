/*
 * Sets a terminal's line through the TCGETS2 and TCSETS2 ioctls: each function reads the current
 * termios2, changes only its own fields and writes it back. PutRate stores the rate as a plain
 * number (BOTHER) for both directions.
 */
#include "serial/TtyLine.h"

// termios2 lives in the kernel's header, which cannot share a file with the C library's termios.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace {

void PutRate(struct termios2& t, int baud)
{
    // Clears the output and input speed codes before marking both BOTHER, so the numeric c_ispeed
    // and c_ospeed apply.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
}

} // namespace

bool SetTtyLine(int fd, int baud, int bits, char parity)
{
    // Indexed by bits - 5; the check below keeps 5 to 8 inside the four entries.
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (baud <= 0 || bits < 5 || bits > 8)
        return false;
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON |
                   IXANY | IXOFF | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CRTSCTS);
    t.c_cflag |= kSizes[bits - 5] | CSTOPB | CREAD | CLOCAL;
    if (parity == 'E')
        t.c_cflag |= PARENB;
    else if (parity == 'O')
        t.c_cflag |= PARENB | PARODD;
    // With VMIN 0 and VTIME 0, a read returns at once with whatever is queued, even nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    PutRate(t, baud);
    return ioctl(fd, TCSETS2, &t) == 0;
}

bool SetTtyRate(int fd, int baud)
{
    if (baud <= 0)
        return false;
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    PutRate(t, baud);
    return ioctl(fd, TCSETS2, &t) == 0;
}

int GetTtyRate(int fd)
{
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return static_cast<int>(t.c_ospeed);
}
