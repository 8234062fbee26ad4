// The key-generator listener's message stream over a real loopback connection: what a peer sends
// (whole messages, short length bytes, a message cut off), read by the connection's thread. Each
// input is one connection: the bytes are sent, the sending side is shut, and the harness waits
// until the listener closes its side and its connection thread has finished, so every message of
// the input has been handled. (The socket closes its descriptor as soon as it reads the end of
// the stream, while the connection's thread may still be working through the bytes read before.)

#include "FuzzEnv.h"
#include "keys/DeviceKeyGenListener.h"
#include "keys/KeyGenMessage.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> g_good{0};
std::atomic<int> g_bad{0};
TDeviceKeyGenListener* g_listener = nullptr;

using TSteady = std::chrono::steady_clock;

// Waits for events on fd until the deadline. libFuzzer's timer signal interrupts system calls every
// second; an interrupted wait is taken up again.
bool WaitFor(int fd, short events, TSteady::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TSteady::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0)
            return true;
        FuzzEnv::Require(n == 0 || errno == EINTR, "poll works");
    }
}

void SendAndDrain(const uint8_t* data, size_t size)
{
    const auto deadline = TSteady::now() + std::chrono::seconds(5);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    FuzzEnv::Require(fd >= 0, "a socket");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(g_listener->Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        // An interrupted connect goes on by itself; it is done once the socket is writable.
        FuzzEnv::Require(errno == EINTR && WaitFor(fd, POLLOUT, deadline), "connected");
        int error = 0;
        socklen_t length = sizeof error;
        FuzzEnv::Require(::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0,
                         "connected");
    }
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the listener closed early: fine, it has seen enough
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // The listener ends the connection once it has read everything; its close is our end of file.
    char sink[256];
    for (;;) {
        FuzzEnv::Require(WaitFor(fd, POLLIN, deadline), "the listener closes the connection in time");
        const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    ::close(fd);
    // The connection's thread logs every message before it counts as finished.
    while (g_listener->Connections() != 0) {
        FuzzEnv::Require(TSteady::now() < deadline, "the connection's thread finishes in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    g_listener = new TDeviceKeyGenListener([](int32_t code, const QString& text, uint32_t) {
        if (code == 0 && text.startsWith(QLatin1String("New firmware compile: Date= ")))
            ++g_good;
        else
            ++g_bad;
    });
    g_listener->Start(QStringLiteral("127.0.0.1"), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_good = 0;
    g_bad = 0;
    SendAndDrain(data, size);
    // Every message is 22 bytes, or 6 when its length byte is short: at most one per 6 bytes,
    // and a peer that sent anything gets at least one line.
    const int lines = g_good + g_bad;
    FuzzEnv::Require(static_cast<size_t>(lines) <= size / kKeyGenHeaderSize + 1,
                     "no more lines than messages");
    FuzzEnv::Require(size == 0 || lines >= 1, "a peer that sent bytes gets a line");
    return 0;
}
