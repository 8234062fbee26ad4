#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One piece of device output: its bytes and what the simulator reports once it has gone out (in
// the form the companion's decoder prints it).
struct TSimUnit
{
    QByteArray bytes;
    QString report;
    bool record = false; // an entry or a blob, which --count counts
};

// What the simulated firmware writes on its text side: a start-up text, its hardware id, then
// one record a step (temperature, battery voltage, radio values, two FFT spectra, two scope
// traces, GPS and Glonass strengths) with monitor and terminal text lines between. The data are
// plausible and reproducible: they depend only on the step number.
class TSimContent
{
public:
    explicit TSimContent(QByteArray hwid) : m_hwid(std::move(hwid)) {}

    // The output after (re)start: a monitor and a terminal line and the "HWID_" record.
    QList<TSimUnit> Boot();

    // The next step: text lines now and then, and exactly one record.
    QList<TSimUnit> Next();

private:
    QByteArray m_hwid;
    int m_step = 0;
    int m_boots = 0;
};
