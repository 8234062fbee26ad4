/*
 * Drives the device's text side. At Start it queues the played file or the boot units. On each
 * Tick it lets the console run, generates records on a schedule, and reports DONE once the work is
 * finished and the line has drained. The console's handlers echo typed lines, restart the output
 * and check key blocks under the keys key. Restart drops the queued output, then either calls the
 * reboot hook or starts again. The record and missed-reset counters carry over across restarts.
 */
#include "SimTextSide.h"

#include "SimKeyBlock.h"
#include "SimRecords.h"
#include "SimReport.h"

#include <cmath>

namespace {

// The played file is queued in 256-byte units, so a DropQueued on restart cuts it at a chunk
// boundary.
constexpr qsizetype kPlayChunk = 256;

} // namespace

TSimTextSide::TSimTextSide(TSimLine& line, const TSimOptions& options, QByteArray keysKey,
                           QByteArray playBytes)
    : m_line(line), m_options(options), m_keysKey(std::move(keysKey)), m_playBytes(std::move(playBytes)),
      m_content(options.hwid),
      m_console(TSimConsole::THandlers{
          [this](int pane, const QByteArray& text) {
              // A device console echoes each typed line on the channel it came in.
              if (pane == 0)
                  m_line.Send(MonitorLine(text), QStringLiteral("mon ") + QString::fromLatin1(text));
              else
                  m_line.Send(TerminalLine(text), QStringLiteral("term ") + QString::fromLatin1(text));
          },
          [this] { Restart(); },
          [this](const QByteArray& block) { ReportErr(CheckKeyBlock(block, m_keysKey)); },
          [] { ReportErr(QStringLiteral("KEYBLOCK incomplete")); },
      })
{
}

void TSimTextSide::Start(qint64 nowMs)
{
    m_nowMs = nowMs;
    m_genStartMs = nowMs;
    m_stepsSinceStart = 0;
    m_doneReported = false;
    // A played file is queued whole at Start, and nothing is generated for it later.
    if (!m_options.play.isEmpty()) {
        for (qsizetype at = 0; at < m_playBytes.size(); at += kPlayChunk)
            m_line.Send(m_playBytes.mid(at, kPlayChunk));
        return;
    }
    QList<TSimUnit> boot = m_content.Boot();
    // Once count records have been queued, a restart still sends the boot output but leaves out
    // its last unit.
    if (m_options.count > 0 && m_recordsGenerated >= m_options.count)
        boot.removeLast(); // the HWID_ record is a record too
    Queue(boot);
}

void TSimTextSide::Queue(const QList<TSimUnit>& units)
{
    // Records are counted when queued, not when sent, so Finished can be true while they are still
    // on the line. Tick therefore also waits for PendingBytes to reach zero.
    for (const TSimUnit& u : units) {
        m_line.Send(u.bytes, m_options.report ? u.report : QString(), u.record);
        if (u.record)
            ++m_recordsGenerated;
    }
}

void TSimTextSide::Restart()
{
    // The first missResets restarts are only reported, and the output goes on.
    if (m_missedResets < m_options.missResets) {
        ++m_missedResets;
        ReportErr(QStringLiteral("RESTART missed"));
        return;
    }
    ReportErr(QStringLiteral("RESTART"));
    // The unit already on the line finishes before the restart's output follows it.
    m_line.DropQueued();
    if (m_reboot)
        m_reboot();
    else
        Start(m_nowMs);
}

void TSimTextSide::Input(const QByteArray& bytes, qint64 nowMs)
{
    m_nowMs = nowMs;
    m_console.Input(bytes, nowMs);
}

void TSimTextSide::Tick(qint64 nowMs)
{
    m_nowMs = nowMs;
    m_console.Tick(nowMs);
    if (m_options.play.isEmpty())
        Generate(nowMs);
    // DONE is reported at most once per Start.
    if (!m_doneReported && Finished() && m_line.PendingBytes() == 0) {
        m_doneReported = true;
        ReportErr(QStringLiteral("DONE"));
    }
}

bool TSimTextSide::Finished() const
{
    if (!m_options.play.isEmpty())
        return true;
    return m_options.count > 0 && m_recordsGenerated >= m_options.count;
}

void TSimTextSide::Generate(qint64 nowMs)
{
    if (m_options.rate <= 0)
        return;
    // The number of records due since the schedule start: at rate 10, 2500 ms gives floor(25) = 25
    // steps.
    const qint64 due = static_cast<qint64>(std::floor((nowMs - m_genStartMs) * m_options.rate / 1000.0));
    while (m_stepsSinceStart < due && !Finished()) {
        // Like firmware writing to a full UART FIFO, generation waits while a second of output
        // is still queued; the schedule slips instead of bursting later.
        if (m_line.PendingBytes() >= m_line.BytesPerSecond()) {
            // Moves the schedule start so the steps already done are due exactly now: after 30
            // steps at rate 10, m_genStartMs becomes nowMs - 3000.
            m_genStartMs = nowMs - static_cast<qint64>(m_stepsSinceStart * 1000.0 / m_options.rate);
            return;
        }
        Queue(m_content.Next());
        ++m_stepsSinceStart;
    }
}

void TSimTextSide::UnitDone(const QString& report, bool record)
{
    (void)record;
    if (!report.isEmpty())
        ReportOut(report);
}
