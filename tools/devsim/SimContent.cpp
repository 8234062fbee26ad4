/*
 * Makes the simulated firmware's output as units. Boot resets the step counter and counts starts.
 * Next uses the step k to add a monitor line every fifth step and a terminal line when k % 10 is
 * 3, then exactly one record chosen by k % 10. Values come from sin, exp and the integer mixer
 * Noise, so the same step gives the same bytes.
 */
#include "SimContent.h"

#include "SimRecords.h"

#include <QtMath>
#include <cmath>

namespace {

TSimUnit Entry(const QByteArray& name, const QByteArray& value)
{
    // Entries and blobs are marked as records, which --count counts. Mon and Term units are not.
    return TSimUnit{EntryRecord(name, value),
                    QStringLiteral("rec ") + QString::fromLatin1(name + '=' + value), true};
}

TSimUnit Blob(uint8_t type, const QByteArray& data)
{
    return TSimUnit{BlobRecord(type, data), BlobReport(type, data), true};
}

TSimUnit Mon(const QByteArray& text)
{
    return TSimUnit{MonitorLine(text), QStringLiteral("mon ") + QString::fromLatin1(text)};
}

TSimUnit Term(const QByteArray& text)
{
    return TSimUnit{TerminalLine(text), QStringLiteral("term ") + QString::fromLatin1(text)};
}

// Small reproducible noise from the step and position.
int Noise(int step, int i, int range)
{
    // Mixes step and i into a value in 0..range-1. range must be positive.
    uint32_t x = static_cast<uint32_t>(step) * 2654435761u + static_cast<uint32_t>(i) * 40503u + 12345u;
    x ^= x >> 13;
    x *= 2246822519u;
    x ^= x >> 16;
    return static_cast<int>(x % static_cast<uint32_t>(range));
}

void PutWord(QByteArray& data, int value)
{
    // Little-endian 16-bit. Negative values wrap, so -10 becomes F6 FF.
    const uint16_t w = static_cast<uint16_t>(value);
    data.append(static_cast<char>(w & 0xFF));
    data.append(static_cast<char>(w >> 8));
}

// A spectrum of 64 bins: a noise floor and one peak.
QByteArray Spectrum(int step, int peakBin, int peak)
{
    QByteArray data;
    for (int i = 0; i < 64; ++i) {
        const double d = i - peakBin;
        // A bell around peakBin on a floor of 20 to 59. With peak 900, a bin two away adds
        // 900·e⁻¹, which is 331.
        PutWord(data, static_cast<int>(peak * std::exp(-d * d / 4.0)) + 20 + Noise(step, i, 40));
    }
    return data;
}

// A sine-like trace of 64 signed samples.
QByteArray Trace(int step, double cycles, int amplitude, double phase)
{
    QByteArray data;
    for (int i = 0; i < 64; ++i)
        PutWord(data,
                static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * cycles * i / 64 + phase))) +
                    Noise(step, i, 21) - 10);
    return data;
}

// Signal strengths in percent of the satellites in view.
QByteArray Strengths(int step, int count, int base)
{
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data.append(static_cast<char>(base + Noise(step / 10, i, 50)));
    return data;
}

} // namespace

QList<TSimUnit> TSimContent::Boot()
{
    m_step = 0;
    ++m_boots;
    return {Mon("KV2907-V4 text console, start " + QByteArray::number(m_boots)),
            Term("KV2907-V4 radio ready"), Entry("HWID_", m_hwid)};
}

QList<TSimUnit> TSimContent::Next()
{
    const int k = m_step++;
    QList<TSimUnit> units;
    if (k % 5 == 0)
        units.append(Mon("step " + QByteArray::number(k) + " sensors ok"));
    if (k % 10 == 3)
        units.append(Term("radio: uplink " + QByteArray::number(k / 10) + " sent"));
    switch (k % 10) {
    case 0:
        // Temperature swings 21.0 ± 1.5 with one decimal.
        units.append(Entry("T", QByteArray::number(21.0 + 1.5 * std::sin(k / 20.0), 'f', 1)));
        break;
    case 1:
        // The battery falls 0.01 every 1000 steps. For example, k = 2501 gives 3.59.
        units.append(Entry("Vbat", QByteArray::number(3.61 - (k / 1000) * 0.01, 'f', 2)));
        break;
    case 2:
        // The peak bin wanders from 10 to 14.
        units.append(Blob(1, Spectrum(k, 10 + k % 5, 900)));
        break;
    case 3:
        units.append(Blob(2, Spectrum(k, 30, 600)));
        break;
    case 4:
        // RSSI ranges from -80 to -94.
        units.append(Entry("RSSI", QByteArray::number(-80 - Noise(k, 0, 15))));
        break;
    case 5:
        units.append(Blob(3, Trace(k, 2, 500, k / 10.0)));
        break;
    case 6:
        units.append(Blob(4, Trace(k, 4, 300, k / 7.0)));
        break;
    case 7:
        units.append(Entry("Cnt", QByteArray::number(k)));
        break;
    case 8:
        units.append(Blob(5, Strengths(k, 12, 20)));
        break;
    default:
        units.append(Blob(6, Strengths(k + 7, 8, 15)));
        break;
    }
    return units;
}
