/*
 * Holds the plot state between blobs. Draw passes a plot kind to the geometry's drawing functions
 * with the current arrays, the scale and a per-plot counter. The auto-scale methods compute a
 * scale from the arrays and write it under "dbg", where LoadScales reads it.
 */
#include "app/DiagPlots.h"

#include "app/PlotGeometry.h"
#include "framework/AppIni.h"

#include <algorithm>
#include <cstdlib>

namespace {

const QString kSection = QStringLiteral("dbg");
const QString kFFTKey = QStringLiteral("blobFFTscale");
const QString kSCPKey = QStringLiteral("blobSCPscale");
constexpr int32_t kDefaultScale = 1000;

uint8_t Next(uint8_t& counter)
{
    const uint8_t now = counter;
    // Returns the value before the step and wraps after 15, so successive draws see 0, 1, …, 15,
    // 0.
    counter = static_cast<uint8_t>((counter + 1) % 16);
    return now;
}

} // namespace

void TDiagPlots::LoadScales()
{
    blobFFTscale = std::max(1, AppIni().ReadInteger(kSection, kFFTKey, kDefaultScale));
    blobSCPscale = std::max(1, AppIni().ReadInteger(kSection, kSCPKey, kDefaultScale));
}

TPlotDrawing TDiagPlots::DrawFFT(int width, int height)
{
    return ::DrawFFT(width, height, arrays.BlobArrFFTa, arrays.BlobArrFFTb, blobFFTscale, Next(FFTPgs));
}

TPlotDrawing TDiagPlots::DrawScope(int width, int height)
{
    return ::DrawScope(width, height, arrays.BlobArrSCPa, arrays.BlobArrSCPb, blobSCPscale, Next(SCPPgs));
}

TPlotDrawing TDiagPlots::DrawGNSS(int width, int height)
{
    return ::DrawGNSS(width, height, arrays.GPS_RSSI, arrays.GNS_RSSI, Next(GPSPgs));
}

TPlotDrawing TDiagPlots::Draw(TPlotKind kind, int width, int height)
{
    switch (kind) {
    case TPlotKind::FFT:
        return DrawFFT(width, height);
    case TPlotKind::Scope:
        return DrawScope(width, height);
    case TPlotKind::GNSS:
        return DrawGNSS(width, height);
    case TPlotKind::None:
        break;
    }
    // None gives an empty image of the asked size in the background colour and advances no
    // counter.
    return TPlotDrawing{width, height, clDataBackground, {}};
}

int32_t TDiagPlots::AutoScaleFFT()
{
    blobFFTscale = FFTAutoScale(arrays);
    AppIni().WriteInteger(kSection, kFFTKey, blobFFTscale);
    return blobFFTscale;
}

int32_t TDiagPlots::AutoScaleSCP()
{
    blobSCPscale = SCPAutoScale(arrays);
    AppIni().WriteInteger(kSection, kSCPKey, blobSCPscale);
    return blobSCPscale;
}

int32_t FFTAutoScale(const TBlobArrays& arrays)
{
    // Starting at 1 keeps the scale positive for empty or all-zero arrays. A largest value of 500
    // gives 600.
    int32_t m = 1;
    for (uint16_t v : arrays.BlobArrFFTa)
        m = std::max<int32_t>(m, v);
    for (uint16_t v : arrays.BlobArrFFTb)
        m = std::max<int32_t>(m, v);
    return RoundEven(m * 1.2);
}

int32_t SCPAutoScale(const TBlobArrays& arrays)
{
    // Each value is widened before abs, so -32768 counts as 32768 and the scale comes out as
    // 78643.
    int32_t m = 1;
    for (int16_t v : arrays.BlobArrSCPa)
        m = std::max<int32_t>(m, std::abs(int32_t(v)));
    for (int16_t v : arrays.BlobArrSCPb)
        m = std::max<int32_t>(m, std::abs(int32_t(v)));
    return RoundEven(m * 2.4);
}
