#pragma once

#include "app/BlobArrays.h"
#include "app/PlotGeometry.h"

#include <cstdint>

// The three diagnostic plots of the terminal window: the latest blob data, the full-scale values
// of the FFT and scope plots (settings section "dbg") and one redraw counter per plot (0..15).
class TDiagPlots
{
public:
    TBlobArrays arrays;
    int32_t blobFFTscale = 1000;
    int32_t blobSCPscale = 1000;
    uint8_t FFTPgs = 0;
    uint8_t SCPPgs = 0;
    uint8_t GPSPgs = 0;

    // Reads both scales from the settings; a missing key gives 1000, a value below 1 gives 1.
    void LoadScales();

    // Stores a blob; returns the plot to redraw, None for an unknown type (nothing changes).
    TPlotKind HandleBlob(uint8_t type, const QByteArray& data) { return arrays.Store(type, data); }

    // One redraw of a plot on a width x height image; each advances that plot's counter.
    TPlotDrawing DrawFFT(int width, int height);
    TPlotDrawing DrawScope(int width, int height);
    TPlotDrawing DrawGNSS(int width, int height);
    TPlotDrawing Draw(TPlotKind kind, int width, int height);

    // The auto-scale buttons: a scale from the data shown, kept and written to the settings.
    int32_t AutoScaleFFT();
    int32_t AutoScaleSCP();
};

// Tallest FFT bar at 5/6 of the height: round(1.2 x the largest of 1 and every value).
int32_t FFTAutoScale(const TBlobArrays& arrays);
// Largest scope excursion at 5/6 of the half height: round(2.4 x the largest of 1 and every |value|).
int32_t SCPAutoScale(const TBlobArrays& arrays);
