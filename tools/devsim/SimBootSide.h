#pragma once

#include "SimBootFrames.h"
#include "SimBootOptions.h"
#include "SimLine.h"
#include "SimSide.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <deque>
#include <functional>

// The device's bootloader: it writes the banner and speaks the device side of the framed link.
// ConnectAck is answered with DevInfo, Idle with Ready after a short delay, WriteApp with Ready
// once the block is in the flash image. Without ConnectAck in time, or after --app-after Idles in
// a row, the application runs (startApp). A device frame the host leaves unanswered is sent again
// after a while, as a bootloader that polls its host does.
//
// Timing: the line is modelled in both directions at 10 bits a byte. A host frame counts as
// received when its last byte would have arrived; each output (the banner, a frame with its stray
// bytes) is written whole at the moment its last byte would have arrived at the host. So the
// host sees what a real line would show it, and not earlier.
class TSimBootSide : public TSimSide
{
public:
    static constexpr int kFlashSize = 130560;
    static constexpr int kBlockSize = 512;
    static constexpr qint64 kIdleAnswerMs = 10; // the device-side delay before Ready after Idle
    static constexpr qint64 kResendMs = 600;    // an unanswered frame is sent again after this

    TSimBootSide(TSimLine& line, const TSimBootOptions& options, QByteArray hwid, QByteArray linkKey,
                 std::function<void()> startApp);

    void Start(qint64 nowMs) override; // (re)start: the banner
    void Input(const QByteArray& bytes, qint64 nowMs) override;
    void Tick(qint64 nowMs) override;
    void UnitDone(const QString& report, bool record) override;

    // Writes the flash image to --image-out (when given).
    void SaveImage() const;

private:
    enum class TState
    {
        AwaitConnectAck,
        Connected,
    };
    struct TOut
    {
        QByteArray bytes;
        qint64 dueUs; // when its last byte would have reached the host
    };

    qint64 NowUs() const { return m_clock.nsecsElapsed() / 1000; }
    qint64 WireUs(qsizetype bytes) const;
    void Restart(qint64 atUs);
    void Emit(const QByteArray& bytes, qint64 earliestUs);
    void SendFrame(const QByteArray& payload, qint64 earliestUs);
    void Frame(const TSimHostFrames::TFrame& f, qint64 atUs);
    void WriteApp(const QByteArray& data, qint64 atUs);
    void DownloadEnded();
    void Flush();

    TSimLine& m_line;
    TSimBootOptions m_options;
    QByteArray m_hwid; // 16 bytes
    QByteArray m_key;
    std::function<void()> m_startApp;
    QElapsedTimer m_clock;
    TSimHostFrames m_rx;
    QByteArray m_flash;
    TState m_state = TState::AwaitConnectAck;
    std::deque<TOut> m_out;
    qint64 m_txFreeUs = 0; // when the device's transmit line is free
    qint64 m_rxFreeUs = 0; // when the host's last byte so far has fully arrived
    qint64 m_bannerUs = 0;
    qint64 m_lastHostFrameUs = -1; // arrival of the host's last frame
    QByteArray m_lastFrame;        // payload of the last frame sent, for a resend
    qint64 m_lastFrameUs = -1;     // when it reached the host; -1 when nothing waits for an answer
    int m_resends = 0;
    qint64 m_appAtUs = -1; // the application runs from then on
    quint64 m_framesSent = 0;
    int m_idlesInRow = 0;
    int m_blocks = 0; // blocks written since the last Idle
    bool m_errorDone = false;
    bool m_rebootDone = false;
    QByteArray m_recent; // the last bytes outside frames, to spot "|Res|"
};
