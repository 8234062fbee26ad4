/*
 * Tracks one download for display. Take folds each monitor outcome into block counts and timing,
 * PortLost marks a running download as cut off, and Text renders the state. A Requested or Loading
 * outcome clears the counts, the start time and the lost flag. The first Sending outcome starts
 * the clock. Finished sets Sent equal to Total and stores the elapsed milliseconds.
 */
#include "firmware/DownloadProgress.h"

#include "link/LinkCodes.h"

namespace {

int Blocks(uint32_t from, uint32_t to)
{
    // Counts whole blocks, rounding up. With block size B, a span of B+1 bytes counts 2, and an
    // empty or reversed span counts 0.
    return to > from ? int((to - from + kLinkBlockSize - 1) / kLinkBlockSize) : 0;
}

} // namespace

TDownloadProgress::TDownloadProgress(TClock clock) : m_clock(std::move(clock)) {}

bool TDownloadProgress::Running() const
{
    // A lost port overrides the status, so a download cut off while Sending no longer counts as
    // under way.
    if (m_portLost)
        return false;
    switch (m_outcome.Status) {
    case TDownloadStatus::Requested:
    case TDownloadStatus::Loading:
    case TDownloadStatus::Sending:
        return true;
    default:
        return false;
    }
}

void TDownloadProgress::Take(const TDownloadOutcome& outcome)
{
    const TDownloadStatus before = m_outcome.Status;
    m_outcome = outcome;
    switch (outcome.Status) {
    case TDownloadStatus::Requested:
    case TDownloadStatus::Loading:
        m_portLost = false;
        m_total = m_sent = 0;
        m_startMs = -1;
        break;
    case TDownloadStatus::Sending:
        // Only the change into Sending starts the clock; later Sending outcomes keep the first
        // start time.
        if (before != TDownloadStatus::Sending)
            m_startMs = m_clock();
        m_total = Blocks(outcome.MinAddr, outcome.MaxAddr);
        // The clamp keeps a NextAddr past MaxAddr from showing more blocks sent than there are in
        // total.
        m_sent = std::min(m_total, Blocks(outcome.MinAddr, outcome.NextAddr));
        break;
    case TDownloadStatus::Finished:
        m_total = Blocks(outcome.MinAddr, outcome.MaxAddr);
        m_sent = m_total;
        // If no Sending outcome came after the last reset, m_startMs is still -1 and the elapsed
        // time reported is 0 ms.
        m_elapsedMs = m_startMs >= 0 ? m_clock() - m_startMs : 0;
        break;
    default:
        break;
    }
}

void TDownloadProgress::PortLost()
{
    if (Running())
        m_portLost = true;
}

QString TDownloadProgress::Text() const
{
    // The lost-port text comes before any status, so it stays until a new Requested or Loading
    // outcome clears the flag.
    if (m_portLost)
        return QStringLiteral("Download stopped: the port was lost");
    switch (m_outcome.Status) {
    case TDownloadStatus::None:
        return {};
    case TDownloadStatus::Requested:
    case TDownloadStatus::Loading:
        return QStringLiteral("Download: loading the file");
    case TDownloadStatus::Sending:
        return QStringLiteral("Download: %1 of %2 blocks").arg(m_sent).arg(m_total);
    // For example, 255 blocks over 7300 ms read "255 blocks in 7.3 s", with one decimal.
    case TDownloadStatus::Finished: {
        const QString done =
            QStringLiteral("%1 blocks in %2 s").arg(m_total).arg(double(m_elapsedMs) / 1000.0, 0, 'f', 1);
        if (DownloadWentWhole(m_outcome))
            return QStringLiteral("Download complete: ") + done;
        // Not complete: the device refused blocks, or part of the file did not go.
        return DownloadOutcomeText(m_outcome) + QStringLiteral(" (") + done + QLatin1Char(')');
    }
    case TDownloadStatus::NothingToSend:
        return QStringLiteral("Download stopped: the file holds nothing to send");
    case TDownloadStatus::Dropped:
        return QStringLiteral("Download stopped: the device restarted");
    case TDownloadStatus::LoadFailed:
    case TDownloadStatus::Failed:
        return QStringLiteral("Download stopped: ") + m_outcome.Error;
    }
    return {};
}
