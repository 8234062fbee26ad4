/*
 * Decides on each tick whether the reboot command goes out: first once the line settles, then one
 * retry, then never again.
 */
#include "cli/RebootSchedule.h"

bool TRebootSchedule::Due(qint64 nowMs)
{
    bool due = false;
    if (m_banner || m_sent >= 2)
        due = false;
    else if (m_sent == 0)
        due = nowMs - m_heard >= kSettleMs || nowMs - m_opened >= kMaxSettleMs;
    else
        due = nowMs - m_lastSent >= kRetryMs;
    if (due) {
        ++m_sent;
        m_lastSent = nowMs;
    }
    return due;
}
