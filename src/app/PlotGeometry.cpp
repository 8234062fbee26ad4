/*
 * Builds the FFT, scope and GNSS plots as lists of shapes rather than painting them, using the
 * Rect, Line and Text helpers on an empty drawing from Blank. Values are scaled through MulDiv32,
 * so overflows wrap as 32-bit values. Each plot ends with DrawPageMark, which draws the legend and
 * turning indicator last, over the data.
 */
#include "app/PlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

int32_t Wrap32(int64_t v)
{
    return static_cast<int32_t>(v); // modular, as the 32-bit arithmetic of the plots
}

// a * b div c in 32-bit signed arithmetic; c is at least 1.
int32_t MulDiv32(int64_t a, int64_t b, int64_t c)
{
    // Example: MulDiv32(3, 100, 7) = 300 / 7 = 42; division truncates toward zero, so MulDiv32(-3,
    // 100, 7) = -42.
    return Wrap32(Wrap32(a * b) / c);
}

TPlotShape Rect(int left, int top, int right, int bottom, uint32_t brush)
{
    TPlotShape s;
    s.kind = TPlotShape::Kind::Rect;
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    // Every rectangle gets a black one-pixel outline; only the fill varies.
    s.pen = clBlack;
    s.brush = brush;
    return s;
}

TPlotShape Line(int x1, int y1, int x2, int y2, uint32_t pen, int penWidth = 1)
{
    TPlotShape s;
    s.kind = TPlotShape::Kind::Line;
    s.left = x1;
    s.top = y1;
    s.right = x2;
    s.bottom = y2;
    s.pen = pen;
    s.penWidth = penWidth;
    return s;
}

TPlotShape Text(int x, int y, const QString& text, uint32_t font)
{
    TPlotShape s;
    s.kind = TPlotShape::Kind::Text;
    s.left = x;
    s.top = y;
    s.right = x;
    s.bottom = y;
    s.brush = clDataBackground;
    // Text sits on the data background colour, which covers whatever lies under its box.
    s.font = font;
    s.text = text;
    return s;
}

TPlotDrawing Blank(int width, int height)
{
    TPlotDrawing d;
    d.width = width;
    d.height = height;
    return d;
}

// One scope trace over its first n values: a polyline from the value at x = 0.
template <typename Values>
void Trace(TPlotDrawing& d, const Values& v, int n, int w, int h, int m, int32_t scale, uint32_t pen)
{
    int x = 0;
    // Point i sits at x = i * w / n, so with w = 100 and n = 4 the points fall at 0, 25, 50 and 75
    // and the trace stops short of the right edge; v[0] must exist, which the callers ensure with
    // n > 0.
    int y = Wrap32(m - MulDiv32(v[0], h, scale));
    for (int i = 1; i < n; ++i) {
        const int nx = MulDiv32(i, w, n);
        const int ny = Wrap32(m - MulDiv32(v[i], h, scale));
        d.shapes.append(Line(x, y, nx, ny, pen));
        x = nx;
        y = ny;
    }
}

} // namespace

int RoundEven(double x)
{
    return static_cast<int>(std::nearbyint(x)); // the default rounding mode rounds ties to even
}

TPlotDrawing DrawFFT(int width, int height, const QList<uint16_t>& a, const QList<uint16_t>& b, int32_t scale,
                     uint8_t counter)
{
    const int w = width;
    const int h = height - 2;
    // A scale below 1 is taken as 1, so no division is by zero.
    const int32_t s = std::max<int32_t>(scale, 1);
    TPlotDrawing d = Blank(width, height);

    const int nA = static_cast<int>(a.size());
    // Fewer than two values draw no bars.
    if (nA >= 2) {
        // Bar i runs from MulDiv32(i, w, n) to the next bar's start less one, exclusive: with w =
        // 100 and n = 4, bar 0 fills columns 0..23 and column 24 stays background. A value equal
        // to the scale reaches row 0.
        for (int i = 0; i < nA; ++i)
            d.shapes.append(Rect(MulDiv32(i, w, nA), Wrap32(h - MulDiv32(a[i], h, s)),
                                 MulDiv32(i + 1, w, nA) - 1, h - 1, clGreen));
    }
    const int nB = static_cast<int>(b.size());
    if (nB >= 2) {
        // One pixel narrower on each side, so a green bar behind shows as a thin edge.
        for (int i = 0; i < nB; ++i)
            d.shapes.append(Rect(MulDiv32(i, w, nB) + 1, Wrap32(h - MulDiv32(b[i], h, s)),
                                 MulDiv32(i + 1, w, nB) - 2, h - 1, clRed));
    }
    // The legend shows the red series' count and the clamped scale.
    DrawPageMark(d, counter, nB, s);
    return d;
}

TPlotDrawing DrawScope(int width, int height, const QList<int16_t>& a, const QList<int16_t>& b, int32_t scale,
                       uint8_t counter)
{
    const int w = width;
    const int h = height - 2;
    const int m = h / 2; // the zero line
    const int32_t s = std::max<int32_t>(scale, 1);
    TPlotDrawing d = Blank(width, height);

    const int n = static_cast<int>(a.size());
    // The ticks mark the points' x positions on the zero line, from m - 2 to m + 2 with the end
    // pixel not drawn.
    for (int i = 1; i < n; ++i) {
        const int x = MulDiv32(i, w, n);
        d.shapes.append(Line(x, m - 2, x, m + 2, clMaroon));
    }
    d.shapes.append(Line(0, m, w, m, clMaroon));
    if (n > 0) {
        Trace(d, a, n, w, h, m, s, clGreen);
        if (b.size() >= n) // a shorter trace b is not drawn; a longer one only over n values
            Trace(d, b, n, w, h, m, s, clBlue);
    }
    DrawPageMark(d, counter, n, s);
    return d;
}

TPlotDrawing DrawGNSS(int width, int height, const QByteArray& gps, const QByteArray& glonass,
                      uint8_t counter)
{
    const int w = width;
    const int h = height - 2;
    TPlotDrawing d = Blank(width, height);
    // Bar tops scale each byte, read unsigned, against 100 over the plot height.
    const auto top = [h](char v) { return Wrap32(h - MulDiv32(static_cast<uint8_t>(v), h, 100)); };

    const int nGps = static_cast<int>(gps.size());
    // With w = 100 and four values, slot 0 covers 0..25 and GPS takes 12..25, because 12.5 rounds
    // to the even 12.
    if (nGps >= 2) {
        for (int i = 0; i < nGps; ++i) // the right half of slot i
            d.shapes.append(Rect(RoundEven(double(i) * w / nGps + double(w) / (2.0 * nGps)), top(gps[i]),
                                 RoundEven(double(i + 1) * w / nGps), h - 1, clGreen));
    }
    const int nGlo = static_cast<int>(glonass.size());
    // In the same case, Glonass takes 0..12 of slot 0, since 25 - 12.5 also rounds to 12.
    if (nGlo >= 2) {
        for (int i = 0; i < nGlo; ++i) // the left half of slot i
            d.shapes.append(Rect(RoundEven(double(i) * w / nGlo), top(glonass[i]),
                                 RoundEven(double(i + 1) * w / nGlo - double(w) / (2.0 * nGlo)), h - 1,
                                 clRed));
    }
    // The legend shows the Glonass count and the fixed scale 100.
    DrawPageMark(d, counter, nGlo, 100, clBlack);
    // The names sit 50 pixels left of the right edge, one above the other.
    d.shapes.append(Text(w - 50, 1, QStringLiteral("GPS"), clGreen));
    d.shapes.append(Text(w - 50, 16, QStringLiteral("Glonass"), clRed));
    return d;
}

void DrawPageMark(TPlotDrawing& drawing, uint8_t counter, int x, int y, uint32_t fontColor)
{
    // The text starts to the right of the indicator circle, which covers x 1 to 14.
    drawing.shapes.append(Text(18, 1, QStringLiteral("X:%1 Y:%2").arg(x).arg(y), fontColor));

    TPlotShape circle;
    circle.kind = TPlotShape::Kind::Ellipse;
    circle.left = 1;
    circle.top = 1;
    circle.right = 15;
    circle.bottom = 15;
    circle.pen = clBlue;
    circle.brush = clDataBackground;
    drawing.shapes.append(circle);

    // Sixteen steps make a full turn, and 256 counter values are sixteen turns, so the wrap of
    // counter does not jump. Counter 4 gives theta = pi/2, so dx is about 0 and dy is 6, and the
    // line runs from (8, 2) to (8, 14).
    const float theta = static_cast<float>(counter) * 2.0f * std::numbers::pi_v<float> / 16.0f;
    const float dx = 6.0f * std::cos(theta);
    const float dy = 6.0f * std::sin(theta);
    drawing.shapes.append(Line(RoundEven(8.0f - dx), RoundEven(8.0f - dy), RoundEven(8.0f + dx),
                               RoundEven(8.0f + dy), clBlue, 2));
}
