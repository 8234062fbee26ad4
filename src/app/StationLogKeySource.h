#pragma once

#include "app/KeyBlockSource.h"

#include <QObject>
#include <functional>

class TKeysToolCore;
class TStationLog;

// The keys-tool core as the terminal core's key-block source, with a line in the station record
// for every claim it makes for a unit: the terminal window's provisioning.
// PASS with the claim flags and the account's counters after the claim when a key block came;
// FAIL with the key server's reason when the claim failed, or with the error a faulty reply
// raised (which then goes on to the caller). An HWID record the keys tool makes no claim for (not
// logged in, production data not confirmed, a faulty AppEUI) is no unit and gets no line.
//
// A record that cannot be written never stops the key block: its error goes on the message bus
// as a red line.
//
// Threads: the window's thread, like the keys-tool core.
class TStationLogKeySource : public QObject, public TKeyBlockSource
{
    Q_OBJECT

public:
    // The DevEUI given to hwid (the device link's, say); empty when unknown.
    using TDevEuiOf = std::function<QString(const QString& hwid)>;

    TStationLogKeySource(TKeysToolCore& keys, const TStationLog& record, TDevEuiOf devEuiOf = {},
                         QObject* parent = nullptr);

    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf) override;

private:
    void Record(const QString& hwid, const QString& flags, bool passed, const QString& reason);

    TKeysToolCore& m_keys;
    const TStationLog& m_record;
    const TDevEuiOf m_devEuiOf;
    bool m_asked = false;  // the key server was asked during this call
    QString m_serverError; // its last refusal during this call
};
