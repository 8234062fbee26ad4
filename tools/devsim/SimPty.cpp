/*
 * Opens a pseudo-terminal pair for the simulated device, keeping only the master end open and
 * remembering the slave path that the host opens. The constructor sets the slave end raw once,
 * through a short-lived descriptor. HostOpen polls the master for a hang-up to tell whether a host
 * has the slave open. MakeLink adds a symbolic link that the destructor removes.
 */
#include "SimPty.h"

#include "framework/KvError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Uses the current errno text, so it must be called straight after the failing call.
[[noreturn]] void Fail(const char* what)
{
    RaiseError(
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

TSimPty::TSimPty()
{
    // O_NONBLOCK makes the line's reads and writes return at once instead of waiting on the host.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        Fail("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        Fail("grantpt/unlockpt");
    char name[128];
    // The reentrant form fills the local buffer rather than a static one.
    if (ptsname_r(m_master, name, sizeof name) != 0)
        Fail("ptsname");
    m_devicePath = QString::fromLocal8Bit(name);
    // Opened only to set the terminal attributes, then closed at once.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0)
        Fail("open device end");
    // Raw from the start: no echo of what the device sends, no line editing, no CR/LF mapping.
    termios tio{};
    // The comma operator runs cfmakeraw only after tcgetattr succeeds, then takes tcsetattr's
    // result.
    const bool ok = tcgetattr(slave, &tio) == 0 && (cfmakeraw(&tio), tcsetattr(slave, TCSANOW, &tio) == 0);
    ::close(slave);
    if (!ok)
        Fail("raw mode");
}

bool TSimPty::HostOpen() const
{
    // The master end reports a hang-up while no one has the device end open.
    pollfd p{m_master, POLLIN, 0};
    // A failing poll counts as no host.
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

TSimPty::~TSimPty()
{
    if (!m_link.isEmpty())
        QFile::remove(m_link);
    if (m_master >= 0)
        ::close(m_master);
}

void TSimPty::MakeLink(const QString& path)
{
    // isSymLink is tested first, so any link, even one whose target is gone, is replaced rather
    // than reported.
    const QFileInfo info(path);
    if (info.isSymLink())
        QFile::remove(path);
    else if (info.exists())
        RaiseError(path + QStringLiteral(" exists and is not a link"));
    if (!QFile::link(m_devicePath, path))
        RaiseError(QStringLiteral("cannot make the link ") + path);
    m_link = path;
}
