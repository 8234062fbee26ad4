/*
 * Wraps the keys-tool core's claim so that each claim it makes for an HWID leaves one
 * station-record line. The constructor listens to the core's statusChanged, which fires during the
 * claim on this thread. GetNorvKeys_ clears the per-call state and calls the core. It then picks a
 * pass line, a fail line or no line from the result, the statuses seen and any KvError, and Record
 * fills and appends that line.
 */
#include "app/StationLogKeySource.h"

#include "app/StationLog.h"
#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "framework/Colors.h"
#include "framework/KvError.h"
#include "keys/KeysToolCore.h"

TStationLogKeySource::TStationLogKeySource(TKeysToolCore& keys, const TStationLog& record, TDevEuiOf devEuiOf,
                                           QObject* parent)
    : QObject(parent), m_keys(keys), m_record(record), m_devEuiOf(std::move(devEuiOf))
{
    // Every request to the key server tells its outcome here, on this thread, while it runs.
    connect(&m_keys, &TKeysToolCore::statusChanged, this, [this](const QString& text, uint32_t colour) {
        // Any status, whatever its colour, marks the server as asked; only red texts are kept as
        // the reason, and a later one replaces an earlier one.
        m_asked = true;
        if (colour == clRed)
            m_serverError = text;
    });
}

bool TStationLogKeySource::GetNorvKeys_(const QString& HWID, QByteArray& Buf)
{
    m_asked = false;
    m_serverError.clear();
    const QString flags = m_keys.Claims().Flags();
    bool claimed = false;
    try {
        claimed = m_keys.GetNorvKeys_(HWID, Buf);
    } catch (const KvError& e) {
        Record(HWID, flags, false, e.message());
        throw;
    }
    if (claimed)
        Record(HWID, flags, true, QString());
    else if (m_asked)
        Record(HWID, flags, false,
               m_serverError.isEmpty() ? QStringLiteral("the key server gave no keys") : m_serverError);
    return claimed;
}

void TStationLogKeySource::Record(const QString& hwid, const QString& flags, bool passed,
                                  const QString& reason)
{
    TStationRecord r = TStationLog::NewRecord();
    r.HWID = hwid;
    r.DevEUI = m_devEuiOf ? m_devEuiOf(hwid) : QString();
    r.Flags = flags;
    if (passed)
        r.Counters = m_keys.Counters();
    r.Passed = passed;
    r.Reason = reason;
    try {
        m_record.Append(r);
    } catch (const KvError& e) {
        PostMsg(kModWindows, kMsgError, e.message(), clRed);
    }
}
