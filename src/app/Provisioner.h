#pragma once

#include "app/KeyBlockSource.h"
#include "app/StationLog.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

class TDeviceSession;

// What a production run does for each unit.
struct TProvisionJob
{
    int Count = 1;    // units, one after the other
    QString Firmware; // downloaded into each unit before its keys; empty: none
    // Claim flags of GetKeys (five characters 0 or 1) and the AppEUI (16 hex digits); empty:
    // the keys-tool core's claim boxes and AppEUI box, as the keys tool window claims.
    QString Flags;
    QString AppEui;
    // The longest wait for each step of a unit: the unit itself (its HWID record, or the next
    // unit on the line) and its download.
    qint64 TimeoutMs = 300000;
};

// How one unit ended.
struct TUnitResult
{
    bool Passed = false;
    QString HWID;   // empty when the unit never named itself
    QString DevEUI; // 16 upper-case hex digits; empty when none was given
    QString Reason; // why it failed

    // "PASS <HWID> <DevEUI>" or "FAIL <HWID or -> <reason>", control characters shown as "|".
    QString Line() const;
};

// A production run without the window, over the session object: for each unit in turn,
// optionally reboot it into the bootloader and download the firmware through the monitor thread,
// then wait for its HWID record, claim its keys with the keys-tool core and send the key block
// on the line (the terminal core's own path for an HWID record), and go on with the next unit
// when another HWID appears on the line. Each unit ends as PASS or FAIL (unitDone) and gets a
// line in the station record.
//
// A unit passes when its keys were claimed and its key block went out on the line with the port
// still open afterwards; the device gives no answer to a key block that could say more. An HWID
// that passed in this run is never claimed again (a unit that restarts after its keys are in
// sends its HWID once more). The first unit starts at once (with firmware: it is rebooted into
// the bootloader straight away); each later one when an HWID other than one that passed appears.
// With firmware, a port that went away and came back also starts the next unit.
//
// A time-out while waiting for a unit's HWID ends the run (the line has gone quiet); so does a
// port that is lost for good (closed and not waited for). A failed claim or download fails that
// unit only.
//
// Use (all on the session's thread): make it, make it the terminal core's key-block source
// (TTerminalCore::SetKeySource) while it runs, Start, then call Step after each PollSerial of the
// terminal core until Done. The port must be open and the keys-tool core logged in before
// Start, or the run ends at once with one FAIL that says why. Give the terminal core its own
// source back afterwards.
class TProvisioner : public QObject, public TKeyBlockSource
{
    Q_OBJECT

public:
    // record: where every unit gets its line; nullptr keeps none.
    TProvisioner(TDeviceSession& session, TProvisionJob job, const TStationLog* record,
                 QObject* parent = nullptr);
    ~TProvisioner() override;
    TProvisioner(const TProvisioner&) = delete;
    TProvisioner& operator=(const TProvisioner&) = delete;

    void Start();
    void Step();
    bool Done() const { return m_state == TState::Done; }
    // Every unit of the job passed and each has its line in the station record.
    bool AllPassed() const { return Done() && m_passed.size() == m_job.Count && m_recordError.isEmpty(); }
    // Why the station record could not be written, the last time it could not; empty otherwise.
    const QString& RecordError() const { return m_recordError; }

    // The record parser's request for an HWID record (the terminal core calls it).
    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf) override;

signals:
    void progress(const QString& text);
    void unitDone(const TUnitResult& result);
    void finished();

private:
    enum class TState
    {
        Idle,      // not started
        Flashing,  // rebooted; the download runs when the link starts
        AwaitHwid, // the unit is there; its HWID record claims its keys
        Sending,   // the key block went out; the port's state after it decides
        AwaitUnit, // the next unit has not shown itself yet
        Done
    };

    void BeginUnit();
    void BeginFlash();
    void StepFlash();
    void Claim(const QString& hwid, QByteArray& buf);
    void Pass();
    void Fail(const QString& reason, bool endRun = false);
    void Finish(bool passed, const QString& reason, bool endRun);
    void Record(const TUnitResult& result);
    void Restart(); // a new deadline for the next wait
    QString Seconds() const;
    bool LinkStarted();

    TDeviceSession& m_session;
    const TProvisionJob m_job;
    const TStationLog* const m_record;
    TState m_state = TState::Idle;
    qint64 m_deadline = 0;
    int m_unitsDone = 0;
    int32_t m_queue = 0; // the monitor's notices while firmware is downloaded; 0 = none
    bool m_downloadAsked = false;
    bool m_portGone = false;   // the port went away since the last unit ended
    TStationRecord m_firmware; // the firmware fields of each unit's record
    QString m_lastServerError; // the keys-tool core's last red status
    QSet<QString> m_passed;

    // The unit in progress.
    QString m_hwid, m_devEui;
    std::optional<TKeyCounters> m_counters;
    QString m_flags; // as claimed; empty when no claim was made
    bool m_flashed = false;
    QString m_recordError;
};
