#pragma once

#include "SimConsole.h"
#include "SimContent.h"
#include "SimLine.h"
#include "SimOptions.h"
#include "SimSide.h"

// The device's text side: generated output (or a played file) at the chosen rate, typed lines
// echoed on their channel, "|Res|" restarting the output, key blocks checked and reported.
class TSimTextSide : public TSimSide
{
public:
    TSimTextSide(TSimLine& line, const TSimOptions& options, QByteArray keysKey, QByteArray playBytes);

    void Start(qint64 nowMs) override;
    void Input(const QByteArray& bytes, qint64 nowMs) override;
    void Tick(qint64 nowMs) override;
    void UnitDone(const QString& report, bool record) override;

    // What "|Res|" does after dropping the queued output; without it the output starts again.
    void SetReboot(std::function<void()> reboot) { m_reboot = std::move(reboot); }

private:
    void Queue(const QList<TSimUnit>& units);
    void Restart();
    void Generate(qint64 nowMs);
    bool Finished() const;

    TSimLine& m_line;
    TSimOptions m_options;
    QByteArray m_keysKey;
    QByteArray m_playBytes;
    TSimContent m_content;
    TSimConsole m_console;
    qint64 m_nowMs = 0;
    qint64 m_genStartMs = 0;
    qint64 m_stepsSinceStart = 0;
    int m_recordsGenerated = 0;
    int m_missedResets = 0;
    bool m_doneReported = false;
    std::function<void()> m_reboot;
};
