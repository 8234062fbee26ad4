// Bytes per second through TComport::Read from a pseudo-terminal, reported as a ratio to the
// line rate of 1,000,000 baud (100,000 bytes/s): counter "ratio_to_1Mbaud", goal at least 20.
#include "serial/uKVUartX.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// At 10 bits a byte, 1,000,000 baud carries 100,000 bytes/s; the counter divides the measured rate
// by this.
constexpr double kLineBytesPerSecond = 100000.0;
constexpr int kBytesPerIteration = 1 << 20;

void BM_SerialRead(benchmark::State& state)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    TComport port('A');
    if (!port.ConnectDevice(QString::fromLocal8Bit(name), 1000000, 8, 'n')) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }

    // The device sends as fast as the terminal takes it.
    std::atomic<bool> stop{false};
    std::thread device([&] {
        std::vector<char> block(64 * 1024);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31);
        while (!stop) {
            // The master is non-blocking, so a full terminal makes write fail; poll then waits up
            // to 10 ms for room instead of spinning.
            if (::write(master, block.data(), block.size()) < 0) {
                pollfd p{master, POLLOUT, 0};
                ::poll(&p, 1, 10);
            }
        }
    });

    int64_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int got = 0;
        uint8_t b;
        // A Read that yields no byte is not counted, so each iteration ends only after
        // kBytesPerIteration (1,048,576) bytes.
        while (got < kBytesPerIteration) {
            if (port.Read(b))
                ++got;
        }
        benchmark::DoNotOptimize(b);
        total += got;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The writer thread checks stop only between writes, so it must be set before the join or the
    // join never returns.
    stop = true;
    device.join();
    port.Disconnect();
    ::close(master);
    ::close(slave);

    state.SetBytesProcessed(total);
    // For example, 2,000,000 bytes read per second gives 2,000,000 / 100,000 = 20, the goal.
    state.counters["ratio_to_1Mbaud"] = static_cast<double>(total) / seconds / kLineBytesPerSecond;
}

} // namespace

// Wall-clock time is reported because the writer thread's CPU time would otherwise be left out.
BENCHMARK(BM_SerialRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
