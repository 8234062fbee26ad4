// CPU time of `kv2907 capture` against `cat` on the same stream: a pseudo-terminal that receives
// 100,000 bytes/s (1,000 bytes every 10 ms, a 1,000,000-baud line kept busy), each program
// copying it into a file. Each program runs twice, for a short and a long time; the difference
// is its CPU time per second of stream without its start-up. Reported as
// "capture_cpu_ratio_to_cat" (goal at most 1.5), with the raw figures.
//
// usage: bench_capture_cpu [SHORT_S LONG_S]   (default 1 6)

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kBytesPerTick = 1000;
constexpr long kTickNs = 10'000'000;

// Sends kBytesPerTick every tick to the device end until stopped; what does not fit is dropped.
class TStream
{
public:
    explicit TStream(int master) : fMaster(master), fThread([this] { Run(); }) {}
    ~TStream()
    {
        fStop = true;
        fThread.join();
    }

private:
    void Run()
    {
        std::vector<char> block(kBytesPerTick);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + 7);
        timespec next{};
        ::clock_gettime(CLOCK_MONOTONIC, &next);
        while (!fStop) {
            [[maybe_unused]] const ssize_t n = ::write(fMaster, block.data(), block.size());
            next.tv_nsec += kTickNs;
            if (next.tv_nsec >= 1'000'000'000) {
                next.tv_nsec -= 1'000'000'000;
                ++next.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }

    int fMaster;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

double Seconds(const timeval& tv)
{
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// Starts argv with stdin and stdout as given (empty: inherited); after killAfterS seconds (0:
// never) sends SIGTERM. The CPU seconds (user + system) it used; -1 when it failed.
double RunCpu(const std::vector<QByteArray>& args, const QByteArray& in, const QByteArray& out,
              double killAfterS)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!in.isEmpty())
        posix_spawn_file_actions_addopen(&fa, 0, in.constData(), O_RDONLY | O_NOCTTY, 0);
    if (!out.isEmpty())
        posix_spawn_file_actions_addopen(&fa, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1;
    if (killAfterS > 0) {
        ::usleep(static_cast<useconds_t>(killAfterS * 1e6));
        ::kill(pid, SIGTERM);
    }
    int status = 0;
    rusage ru{};
    if (::wait4(pid, &status, 0, &ru) != pid)
        return -1;
    if (killAfterS <= 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return -1;
    return Seconds(ru.ru_utime) + Seconds(ru.ru_stime);
}

} // namespace

int main(int argc, char* argv[])
{
    const double shortS = argc > 2 ? std::atof(argv[1]) : 1.0;
    const double longS = argc > 2 ? std::atof(argv[2]) : 6.0;
    if (!(shortS > 0 && longS > shortS)) {
        std::fprintf(stderr, "usage: bench_capture_cpu [SHORT_S LONG_S]\n");
        return 2;
    }

    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // Raw, so that cat gets the bytes as they come; the capture sets its own line anyway.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    QTemporaryDir dir;
    const QByteArray out = QDir(dir.path()).filePath(QStringLiteral("out.bin")).toLocal8Bit();
    const QByteArray ini = QDir(dir.path()).filePath(QStringLiteral("bench.ini")).toLocal8Bit();
    const QByteArray kv2907 = KV_BIN_DIR "/kv2907";

    TStream stream(master);
    auto cat = [&](double s) {
        ::tcflush(slave, TCIFLUSH);
        return RunCpu({"/bin/cat"}, name, out, s);
    };
    auto capture = [&](double s) {
        ::tcflush(slave, TCIFLUSH);
        return RunCpu({kv2907, "capture", name, "--baud", "1000000", "--seconds", QByteArray::number(s),
                       "--out", out, "--settings", ini},
                      {}, "/dev/null", 0);
    };
    const double catShort = cat(shortS), catLong = cat(longS);
    const double capShort = capture(shortS), capLong = capture(longS);
    if (catShort < 0 || catLong < 0 || capShort < 0 || capLong < 0) {
        std::fprintf(stderr, "a run failed (cat %.4f %.4f, capture %.4f %.4f)\n", catShort, catLong, capShort,
                     capLong);
        return 1;
    }
    const double span = longS - shortS;
    const double catPerS = (catLong - catShort) / span;
    const double capPerS = (capLong - capShort) / span;
    std::printf("cat:     %.2f ms CPU per second of stream (runs of %.1f s: %.1f ms, %.1f s: %.1f ms)\n",
                catPerS * 1e3, shortS, catShort * 1e3, longS, catLong * 1e3);
    std::printf("capture: %.2f ms CPU per second of stream (runs of %.1f s: %.1f ms, %.1f s: %.1f ms)\n",
                capPerS * 1e3, shortS, capShort * 1e3, longS, capLong * 1e3);
    std::printf("capture_cpu_ratio_to_cat %.2f (goal <= 1.5)\n", catPerS > 0 ? capPerS / catPerS : 0.0);
    ::close(master);
    ::close(slave);
    return 0;
}
