#pragma once

#include "link/DownloadOutcome.h"

#include <QString>
#include <functional>

// How far the last download got, as the downloader's progress bar and status bar show it and the
// companion prints it: blocks sent of blocks to send, and the outcome in words ("Download
// complete: 255 blocks in 7.3 s", or why it stopped). Fed with the monitor's outcomes; time comes
// from the clock given (milliseconds), counted from the moment the image was loaded.
class TDownloadProgress
{
public:
    using TClock = std::function<qint64()>;

    explicit TDownloadProgress(TClock clock);

    // A new outcome of the monitor thread.
    void Take(const TDownloadOutcome& outcome);
    // The port closed while a download was under way.
    void PortLost();

    // Blocks to send (0 before an image is loaded) and blocks sent; Sent() == Total() at the end.
    int Total() const { return m_total; }
    int Sent() const { return m_sent; }
    // Under way: requested, loading or sending.
    bool Running() const;
    TDownloadStatus Status() const { return m_outcome.Status; }
    // The status bar's text; empty before any download.
    QString Text() const;

private:
    TClock m_clock;
    TDownloadOutcome m_outcome;
    int m_total = 0;
    int m_sent = 0;
    qint64 m_startMs = -1;
    qint64 m_elapsedMs = 0;
    bool m_portLost = false;
};
