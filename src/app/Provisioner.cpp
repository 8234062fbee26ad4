/*
 * Runs a production run as a state machine over the device session. Start checks the login and the
 * port, hashes the firmware and opens a notice queue for the monitor, then BeginUnit sets up each
 * unit. Step, called after each serial poll, watches the port, the monitor's notices and the
 * deadline, while GetNorvKeys_ reacts to HWID records that the terminal core passes in. Both paths
 * lead to Claim, Pass or Fail. Every ending goes through Finish, which records the result, emits
 * unitDone, and then either starts the next unit or ends the run; m_state, m_deadline and the
 * per-unit fields are shared by all these paths.
 */
#include "app/Provisioner.h"

#include "app/DeviceSession.h"
#include "app/StationLogDownload.h"
#include "app/TerminalCore.h"
#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "framework/Clock.h"
#include "framework/HexBytes.h"
#include "framework/KvError.h"
#include "framework/MemoLineText.h"
#include "keys/KeysToolCore.h"
#include "link/DevEUIPool.h"
#include "link/DownloadOutcome.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"

QString TUnitResult::Line() const
{
    // A pass shows HWID and DevEUI, a failure the HWID (or "-" when the unit never named itself)
    // and the reason; MemoLineText shapes both.
    if (Passed)
        return MemoLineText(QStringLiteral("PASS %1 %2").arg(HWID, DevEUI));
    return MemoLineText(
        QStringLiteral("FAIL %1 %2").arg(HWID.isEmpty() ? QStringLiteral("-") : HWID, Reason));
}

TProvisioner::TProvisioner(TDeviceSession& session, TProvisionJob job, const TStationLog* record,
                           QObject* parent)
    : QObject(parent), m_session(session), m_job(std::move(job)), m_record(record)
{
    // Keeps the keys-tool core's last red status, so a refused login or a failed claim is reported
    // in the server's own words.
    connect(&m_session.KeysTool(), &TKeysToolCore::statusChanged, this,
            [this](const QString& text, uint32_t colour) {
                if (colour == clRed)
                    m_lastServerError = text;
            });
}

TProvisioner::~TProvisioner()
{
    if (m_queue != 0)
        FreeMsgBuffer(m_queue);
}

void TProvisioner::Start()
{
    // A second Start, whether during a run or after it ended, does nothing.
    if (m_state != TState::Idle)
        return;
    TComport* const port = m_session.Port();
    TKeysToolCore& keys = m_session.KeysTool();
    // Setup failures pass endRun = true: the run ends with a single FAIL whose HWID is empty.
    if (!keys.Connected()) {
        Fail(m_lastServerError.isEmpty()
                 ? QStringLiteral("Login refused for %1/%2").arg(keys.Company(), keys.User())
                 : m_lastServerError,
             true);
        return;
    }
    if (!port || !port->ComPortIsOpen()) {
        Fail(port && !port->OpenError().isEmpty() ? port->OpenError()
                                                  : QStringLiteral("the port is not open"),
             true);
        return;
    }
    if (!m_job.Firmware.isEmpty()) {
        try {
            // The hash goes into m_firmware once and is copied into the record of every flashed
            // unit; an unreadable file ends the run here.
            TStationLog::SetFirmware(m_firmware, m_job.Firmware);
        } catch (const KvError& e) {
            Fail(e.message(), true);
            return;
        }
        if (!m_session.Monitor()) {
            Fail(QStringLiteral("no device link to download with"), true);
            return;
        }
        // The queue exists only when there is firmware; LinkStarted drains it and the destructor
        // frees it.
        m_queue = NewMsgBuffer(QString(QLatin1Char(T2907V4monitor::kModuleId)));
        m_session.Monitor()->SetActive(true);
    }
    BeginUnit();
}

void TProvisioner::BeginUnit()
{
    // Per-unit fields are cleared so that a unit's record never carries the previous unit's HWID,
    // flags or counters.
    m_hwid.clear();
    m_devEui.clear();
    m_counters.reset();
    m_flags.clear();
    m_flashed = false;
    m_portGone = false;
    emit progress(QStringLiteral("Unit %1 of %2").arg(m_unitsDone + 1).arg(m_job.Count));
    // Only the first unit is flashed at once. With Count 3 and firmware, unit 1 enters Flashing,
    // while units 2 and 3 wait in AwaitUnit until a new HWID or a returning port calls BeginFlash.
    if (!m_job.Firmware.isEmpty() && m_unitsDone == 0) {
        BeginFlash();
        return;
    }
    // Without firmware, the first unit waits for its HWID; later units wait in AwaitUnit, whose
    // time-out says "no new unit".
    m_state = m_unitsDone == 0 ? TState::AwaitHwid : TState::AwaitUnit;
    Restart();
}

void TProvisioner::Restart()
{
    // The deadline is absolute: with TimeoutMs 300000 at tick 1000 it is 301000, and a check fails
    // once the tick passes it.
    m_deadline = Clock::tickMs() + m_job.TimeoutMs;
}

QString TProvisioner::Seconds() const
{
    // 300000 ms gives "300" and 1500 ms gives "1.5".
    return QString::number(static_cast<double>(m_job.TimeoutMs) / 1000.0);
}

void TProvisioner::BeginFlash()
{
    m_state = TState::Flashing;
    // m_flashed makes Record add the firmware name and hash to this unit's line.
    m_flashed = true;
    m_downloadAsked = false;
    Restart();
    emit progress(QStringLiteral("Rebooting into the bootloader for %1").arg(m_firmware.Firmware));
    // Only the reboot is asked for here; the download starts in Step once LinkStarted sees the
    // monitor's notice.
    m_session.Terminal().Reboot();
}

bool TProvisioner::LinkStarted()
{
    bool started = false;
    TKVMessageRec mr;
    // Every queued notice is read on each call so none is left over; only a kMsgHwidSet notice
    // with empty text counts as a started link.
    while (m_queue != 0 && ReadMsg(m_queue, mr))
        started = started || (mr.Code == kMsgHwidSet && mr.Msg.isEmpty());
    return started;
}

void TProvisioner::Step()
{
    if (m_state == TState::Idle || m_state == TState::Done)
        return;
    TComport* const port = m_session.Port();
    const bool open = port && port->ComPortIsOpen();
    const bool waiting = port && port->Waiting();
    // Sending is entered inside GetNorvKeys_ during the poll and is settled here on the next Step.
    // A closed port that is still waited for fails only this unit (endRun = !waiting).
    if (m_state == TState::Sending) {
        // The key block was written while the HWID record was read; a port that is still open
        // took the whole block (a write the device refuses closes it).
        if (open)
            Pass();
        else
            Fail(QStringLiteral("the port went away while the key block went out"), !waiting);
        return;
    }
    // A port that is closed and not waited for ends the whole run.
    if (!open && !waiting) {
        Fail(QStringLiteral("lost the port"), true);
        return;
    }
    // A port that is closed but waited for is remembered, so that with firmware its return starts
    // the next unit.
    if (!open)
        m_portGone = true;
    // The queue is drained in every state, so stale notices cannot start a later download.
    const bool linkStarted = LinkStarted();
    switch (m_state) {
    case TState::Flashing:
        if (linkStarted) {
            m_session.Monitor()->DownloadFile(m_job.Firmware);
            m_downloadAsked = true;
        }
        StepFlash();
        return;
    case TState::AwaitUnit:
        // This applies only with firmware; without firmware, the next unit starts when its HWID
        // reaches GetNorvKeys_.
        if (!m_job.Firmware.isEmpty() && m_portGone && open) {
            BeginFlash();
            return;
        }
        // A quiet line ends the run, not just the unit.
        if (Clock::tickMs() > m_deadline)
            Fail(QStringLiteral("no new unit within %1 s").arg(Seconds()), true);
        return;
    case TState::AwaitHwid:
        if (Clock::tickMs() > m_deadline)
            Fail(QStringLiteral("no HWID record within %1 s").arg(Seconds()), true);
        return;
    default:
        return;
    }
}

void TProvisioner::StepFlash()
{
    const TDownloadOutcome outcome = m_session.Monitor()->DownloadOutcome();
    // The outcome counts only after a download was asked for; an empty failure text means it
    // succeeded.
    if (m_downloadAsked && DownloadEnded(outcome)) {
        const QString failure = DownloadFailureText(outcome, m_job.Firmware);
        if (!failure.isEmpty()) {
            // The device link knows the unit from its bootloader even when no HWID record came.
            if (m_hwid.isEmpty())
                m_hwid = m_session.Monitor()->HWID().trimmed();
            Fail(failure);
            return;
        }
        emit progress(DownloadOutcomeText(outcome));
        // After a successful download the unit waits for its HWID record with a fresh deadline.
        m_state = TState::AwaitHwid;
        Restart();
        return;
    }
    // A flashing time-out fails only this unit; the text tells whether the bootloader or the
    // download was missed.
    if (Clock::tickMs() > m_deadline)
        Fail(m_downloadAsked ? QStringLiteral("the download did not finish within %1 s").arg(Seconds())
                             : QStringLiteral("no bootloader within %1 s").arg(Seconds()));
}

bool TProvisioner::GetNorvKeys_(const QString& HWID, QByteArray& Buf)
{
    // Returns true only when Buf holds a key block for the terminal core to send.
    if (m_state == TState::Flashing && !m_downloadAsked) {
        // The unit runs its application, so the reboot was lost (sent while it powered up, say):
        // ask again now that it listens.
        m_hwid = HWID;
        emit progress(QStringLiteral("%1 is up; rebooting it into the bootloader").arg(MemoLineText(HWID)));
        m_session.Terminal().Reboot();
        return false;
    }
    // Idle, Sending, Done, and Flashing after the download was asked for all ignore the record.
    if (m_state != TState::AwaitHwid && m_state != TState::AwaitUnit)
        return false;
    // This stops a unit that restarts after receiving its keys from costing a second claim.
    if (m_passed.contains(HWID)) {
        emit progress(
            QStringLiteral("%1 is provisioned already; waiting for the next unit").arg(MemoLineText(HWID)));
        return false;
    }
    // With firmware, a new HWID in AwaitUnit starts the flash instead of a claim; the keys come
    // when the unit sends its HWID again in AwaitHwid.
    if (m_state == TState::AwaitUnit && !m_job.Firmware.isEmpty()) {
        m_hwid = HWID;
        BeginFlash();
        return false;
    }
    Claim(HWID, Buf);
    // Claim sets Sending only on success; on failure Fail has already moved on, so false is
    // returned.
    return m_state == TState::Sending;
}

void TProvisioner::Claim(const QString& hwid, QByteArray& buf)
{
    m_hwid = hwid;
    emit progress(QStringLiteral("Claiming keys for %1").arg(MemoLineText(hwid)));
    try {
        // The DevEUI first: a pool that cannot give one must not cost a claim.
        m_devEui = DevEUIText(AllocateDevEUI(hwid));
        TKeysToolCore& keys = m_session.KeysTool();
        m_flags = m_job.Flags.isEmpty() ? keys.Claims().Flags() : m_job.Flags;
        const QString appEui = m_job.AppEui.isEmpty() ? keys.AppEuiText() : m_job.AppEui;
        // The AppEUI is checked before ClaimKeys, so a malformed one costs no claim.
        if (!IsHexText(appEui, 16)) {
            Fail(QStringLiteral("Invalid AppEUI: \"%1\" is not 16 hex digits").arg(appEui));
            return;
        }
        // The error text is cleared so that any red status seen after the claim belongs to this
        // claim.
        m_lastServerError.clear();
        const std::optional<QByteArray> block = keys.ClaimKeys(hwid, m_flags, appEui);
        if (!block) {
            Fail(m_lastServerError.isEmpty() ? QStringLiteral("the key server gave no keys")
                                             : m_lastServerError);
            return;
        }
        // The counters are kept only for this unit's record line.
        m_counters = keys.Counters();
        buf = *block;
        m_state = TState::Sending;
    } catch (const KvError& e) {
        Fail(e.message());
    }
}

void TProvisioner::Pass()
{
    // The HWID is remembered so that GetNorvKeys_ turns it away for the rest of the run.
    m_passed.insert(m_hwid);
    Finish(true, QString(), false);
}

void TProvisioner::Fail(const QString& reason, bool endRun)
{
    Finish(false, reason, endRun);
}

void TProvisioner::Finish(bool passed, const QString& reason, bool endRun)
{
    TUnitResult result;
    result.Passed = passed;
    result.HWID = m_hwid;
    result.DevEUI = m_devEui;
    result.Reason = reason;
    // The record line is written before unitDone is emitted.
    Record(result);
    emit unitDone(result);
    ++m_unitsDone;
    // A run ends either on endRun or once Count units have ended, passed or failed.
    if (endRun || m_unitsDone >= m_job.Count) {
        m_state = TState::Done;
        emit finished();
        return;
    }
    // The next unit starts directly from here, still inside the caller's Step or GetNorvKeys_.
    BeginUnit();
}

void TProvisioner::Record(const TUnitResult& result)
{
    // Without a station log nothing is written, and RecordError stays empty.
    if (!m_record)
        return;
    TStationRecord r = TStationLog::NewRecord();
    r.HWID = result.HWID;
    r.DevEUI = result.DevEUI;
    if (m_flashed) {
        r.Firmware = m_firmware.Firmware;
        r.FirmwareSha256 = m_firmware.FirmwareSha256;
    }
    r.Flags = m_flags;
    r.Counters = m_counters;
    r.Passed = result.Passed;
    r.Reason = result.Reason;
    try {
        m_record->Append(r);
    } catch (const KvError& e) {
        m_recordError = e.message();
        emit progress(e.message());
    }
}
