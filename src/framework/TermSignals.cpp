/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal by the self-pipe method. The C handler writes
 * the signal number as one byte into a pipe. A QSocketNotifier on the window thread sees the read
 * end become readable, and OnReadable emits terminateRequested once for each byte.
 */
#include "framework/TermSignals.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The pipe is non-blocking, so if it is full the byte is dropped rather than the handler
    // blocking.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1); // async-signal-safe
}

} // namespace

TTermSignals& TTermSignals::Instance()
{
    static TTermSignals* instance = new TTermSignals; // lives until the process ends
    return *instance;
}

TTermSignals::TTermSignals()
{
    // O_CLOEXEC keeps started child processes from inheriting the pipe. O_NONBLOCK lets OnReadable
    // stop at an empty pipe.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // no pipe: the signals keep their default action
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTermSignals::OnReadable);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted instead of failing them.
    action.sa_flags = SA_RESTART;
    for (int sig : std::array{SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

TTermSignals::~TTermSignals() = default;

void TTermSignals::OnReadable()
{
    unsigned char byte = 0;
    // The loop reads until the non-blocking read fails, which drains every pending signal in one
    // wakeup.
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit terminateRequested(byte);
}
