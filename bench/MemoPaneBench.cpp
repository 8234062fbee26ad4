// CPU per second of input for a coloured pane fed at 100,000 bytes/s of mixed short lines, the
// rate of the terminal window's panes at 1,000,000 baud: the lines of each 100 ms tick are
// appended (in one batch, or line by line) to a pane with its line limit, and the pane is painted
// after every tick. Reports the ratio "CPU seconds per second of input" (below 1 keeps up; the
// smaller, the more room is left for the rest of the window).
#include "widgets/MemoPane.h"

#include <QApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kBytesPerSecond = 100000;
constexpr int kTicksPerSecond = 10;
constexpr int kSeconds = 10;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One tick's lines: lengths 2..80, printable text with a control character now and then; each
// line counts its text and a CR LF.
QList<QList<TMemoLine>> MakeTicks(int ticks)
{
    QRandomGenerator rng(2907);
    const uint32_t colors[] = {0x000000, 0x0000FF, 0x008000, 0xFF0000, 0x000080};
    QList<QList<TMemoLine>> out;
    for (int t = 0; t < ticks; ++t) {
        QList<TMemoLine> lines;
        int bytes = 0;
        while (bytes < kBytesPerSecond / kTicksPerSecond) {
            const int len = 2 + int(rng.bounded(79));
            QString text;
            text.reserve(len);
            for (int i = 0; i < len; ++i)
                text += rng.bounded(40) == 0 ? QChar(9) : QChar(32 + int(rng.bounded(95)));
            lines.append({text, colors[rng.bounded(5)]});
            bytes += len + 2;
        }
        out.append(lines);
    }
    return out;
}

enum class Mode
{
    Batch,
    PerLine
};

struct Result
{
    double cpuPerInputSecond;
    int kept;
};

Result Run(const QList<QList<TMemoLine>>& ticks, Mode mode, int height)
{
    TMemoPane pane;
    pane.setObjectName(QStringLiteral("MemoMon"));
    pane.resize(700, height);
    pane.show();
    QApplication::processEvents();
    const double start = CpuSeconds();
    for (const QList<TMemoLine>& tick : ticks) {
        if (mode == Mode::Batch) {
            pane.AddMemoLines(tick, true);
        } else {
            for (const TMemoLine& line : tick)
                pane.AddMemoLine(line.text, line.color, true, false);
        }
        pane.viewport()->repaint(); // the window paints once per tick
        QApplication::processEvents();
    }
    return {(CpuSeconds() - start) / (double(ticks.size()) / kTicksPerSecond), pane.LineCount()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<QList<TMemoLine>> ticks = MakeTicks(kSeconds * kTicksPerSecond);
    qsizetype lines = 0;
    for (const auto& t : ticks)
        lines += t.size();
    std::printf("input: %d s at %d bytes/s, %lld lines (%.0f lines/s)\n", kSeconds, kBytesPerSecond,
                static_cast<long long>(lines), double(lines) / kSeconds);
    Run(ticks.mid(0, 5), Mode::Batch, 300); // warm-up: fonts, caches
    for (int height : {300, 1000}) {
        const Result batch = Run(ticks, Mode::Batch, height);
        const Result perLine = Run(ticks, Mode::PerLine, height);
        std::printf("pane %4d px high (keeps %2d lines): cpu_per_input_second batch=%.4f per_line=%.4f\n",
                    height, batch.kept, batch.cpuPerInputSecond, perLine.cpuPerInputSecond);
    }
    return 0;
}
