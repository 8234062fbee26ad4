/*
 * Tests for the diagnostic plots. Blob payloads are split into word arrays by type. The Draw
 * functions turn those arrays into flat lists of shapes with pixel coordinates. TDiagPlots keeps
 * redraw counters and scales, and it writes the scales to the settings file. The helpers build
 * expected shapes and filter a drawing by kind and colour, so each test compares only the trace it
 * is about; PrintTo lets gtest show a shape that differs.
 */
#include "QtPrint.h"
#include "app/BlobArrays.h"
#include "app/DiagPlots.h"
#include "app/PlotGeometry.h"
#include "framework/AppIni.h"
#include "framework/KVIniFile.h"
#include "support/TempProgram.h"

#include <gtest/gtest.h>

namespace {

using Kind = TPlotShape::Kind;

// Sets only kind, corners and brush, so every other field keeps the value a default-constructed
// TPlotShape has.
TPlotShape Bar(int l, int t, int r, int b, uint32_t brush)
{
    TPlotShape s;
    s.kind = Kind::Rect;
    s.left = l;
    s.top = t;
    s.right = r;
    s.bottom = b;
    s.brush = brush;
    return s;
}

// Stores the segment's end points in the same left/top/right/bottom fields a rectangle uses. The
// width defaults to 1; the page-mark diameter is expected with width 2.
TPlotShape Seg(int x1, int y1, int x2, int y2, uint32_t pen, int width = 1)
{
    TPlotShape s;
    s.kind = Kind::Line;
    s.left = x1;
    s.top = y1;
    s.right = x2;
    s.bottom = y2;
    s.pen = pen;
    s.penWidth = width;
    return s;
}

// Keeps drawing order. Rectangles are matched by brush and every other kind by pen, so text and
// ellipses are filtered by pen colour.
QList<TPlotShape> OfKind(const TPlotDrawing& d, Kind kind, uint32_t color)
{
    QList<TPlotShape> out;
    for (const TPlotShape& s : d.shapes)
        if (s.kind == kind && (kind == Kind::Rect ? s.brush : s.pen) == color)
            out.append(s);
    return out;
}

} // namespace

// Readable shapes in test failures.
void PrintTo(const TPlotShape& s, std::ostream* os)
{
    *os << int(s.kind) << " (" << s.left << "," << s.top << ")-(" << s.right << "," << s.bottom << ") pen "
        << s.pen << " brush " << s.brush << " '" << s.text.toStdString() << "'";
}

// Words are read little-endian from byte pairs, and an odd trailing byte is dropped: 7 bytes give
// 3 words and 1 byte gives none. The signed form reads the same pairs as two's complement.
TEST(Blobs, DataLayoutsByType)
{
    EXPECT_EQ(BlobWords(QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7)),
              (QList<uint16_t>{0x0201, 0x0403, 0x0605}));
    EXPECT_EQ(BlobWords(QByteArray("\xFF\xFF", 2)), (QList<uint16_t>{65535}));
    EXPECT_EQ(BlobSignedWords(QByteArray("\xFF\xFF\x00\x80\xFF\x7F\x00", 7)),
              (QList<int16_t>{-1, -32768, 32767}));
    EXPECT_TRUE(BlobWords(QByteArray("\x05", 1)).isEmpty());

    TBlobArrays arrays;
    const struct
    {
        uint8_t type;
        TPlotKind kind;
    } kinds[] = {{1, TPlotKind::FFT},  {2, TPlotKind::FFT},   {3, TPlotKind::Scope}, {4, TPlotKind::Scope},
                 {5, TPlotKind::GNSS}, {6, TPlotKind::GNSS},  {0, TPlotKind::None},  {7, TPlotKind::None},
                 {9, TPlotKind::None}, {255, TPlotKind::None}};
    // Types 1 to 6 map to a plot kind and every other type to None. Each 7-byte blob leaves 3
    // words in the FFT and scope arrays but 7 entries in GPS_RSSI.
    for (const auto& k : kinds)
        EXPECT_EQ(arrays.Store(k.type, QByteArray(7, '\x01')), k.kind) << int(k.type);
    EXPECT_EQ(arrays.BlobArrFFTa.size(), 3);
    EXPECT_EQ(arrays.BlobArrSCPb.size(), 3);
    EXPECT_EQ(arrays.GPS_RSSI.size(), 7);

    // Each blob replaces the whole array, even with less data.
    arrays.Store(1, QByteArray(1, '\x09'));
    // The one-byte blob yields no words, so type 1's array ends up empty while type 2's array
    // keeps its 3 words from the loop.
    EXPECT_TRUE(arrays.BlobArrFFTa.isEmpty());
    EXPECT_EQ(arrays.BlobArrFFTb.size(), 3);

    // The expected text shows both arguments, the type and then the second value, after a single
    // space.
    EXPECT_EQ(UnknownBlobText(9, 12), "Unknown blob type:9 12");
}

// H is the image height minus 2, and the slots split the full width of 241. The bar top matches H
// - value*H/scale with truncation: 115 - 500*115/1000 = 115 - 57 = 58. The bottom is H - 1 = 114.
TEST(Plots, FFTBarsForHeight115)
{
    // Image 241 x 117 gives H = 115: a value of 500 on the scale 1000 reaches from 58 to 114.
    const TPlotDrawing d = DrawFFT(241, 117, {500, 500}, {}, 1000, 0);
    const QList<TPlotShape> green = OfKind(d, Kind::Rect, clGreen);
    ASSERT_EQ(green.size(), 2);
    EXPECT_EQ(green[0], Bar(0, 58, 119, 114, clGreen));
    EXPECT_EQ(green[1], Bar(120, 58, 240, 114, clGreen));
    EXPECT_EQ(d.background, clDataBackground);
}

// Slot i runs from i*W/n to (i+1)*W/n - 1. For the three red values that gives 0..2, 3..5 and
// 6..9, and each is narrowed to 1..1, 4..4 and 7..8. A red value of 0 puts the top at 10, below
// the bottom at 9.
TEST(Plots, FFTBothTraces)
{
    // W = 10, H = 10, scale 10; red bars are one pixel narrower on each side. The legend counts
    // the red trace.
    const TPlotDrawing d = DrawFFT(10, 12, {5, 10}, {10, 5, 0}, 10, 0);
    EXPECT_EQ(OfKind(d, Kind::Rect, clGreen),
              (QList<TPlotShape>{Bar(0, 5, 4, 9, clGreen), Bar(5, 0, 9, 9, clGreen)}));
    EXPECT_EQ(OfKind(d, Kind::Rect, clRed),
              (QList<TPlotShape>{Bar(1, 0, 1, 9, clRed), Bar(4, 5, 4, 9, clRed), Bar(7, 10, 8, 9, clRed)}));
    // The five bars fill indices 0 to 4, so the legend is the next shape. It shows the red trace's
    // count of 3 and the scale of 10.
    EXPECT_EQ(d.shapes[5].text, "X:3 Y:10");

    // Fewer than two values draw no bars.
    EXPECT_TRUE(OfKind(DrawFFT(10, 12, {5}, {5}, 10, 0), Kind::Rect, clGreen).isEmpty());
    EXPECT_TRUE(OfKind(DrawFFT(10, 12, {5}, {5}, 10, 0), Kind::Rect, clRed).isEmpty());
}

// H = 22 - 2 = 20, and the trace points sit at x = 0, 2, 4, 6. Each y is 10 - v*20/3: 20 gives 10
// - 133 = -123, -20 gives 143 and -1 gives 10 - (-6) = 16. The maroon ticks run from 8 to 12 and
// the zero line is drawn last.
TEST(Plots, ScopeTracesTicksAndZeroLine)
{
    // W = 8, H = 20, zero line at 10. Division truncates toward zero: -1 * 20 div 3 is -6.
    const TPlotDrawing d = DrawScope(8, 22, {0, 20, -20, -1}, {1, 1, 1, 1, 1}, 3, 0);
    EXPECT_EQ(OfKind(d, Kind::Line, clMaroon),
              (QList<TPlotShape>{Seg(2, 8, 2, 12, clMaroon), Seg(4, 8, 4, 12, clMaroon),
                                 Seg(6, 8, 6, 12, clMaroon), Seg(0, 10, 8, 10, clMaroon)}));
    EXPECT_EQ(OfKind(d, Kind::Line, clGreen),
              (QList<TPlotShape>{Seg(0, 10, 2, -123, clGreen), Seg(2, -123, 4, 143, clGreen),
                                 Seg(4, 143, 6, 16, clGreen)}));
    // A longer trace b is drawn over the length of trace a only.
    EXPECT_EQ(OfKind(d, Kind::Line, clBlue).size(), 3 + 1); // three segments and the indicator

    // A shorter trace b is not drawn at all.
    const TPlotDrawing shortB = DrawScope(8, 22, {0, 20, -20, -1}, {1, 1, 1}, 3, 0);
    EXPECT_EQ(OfKind(shortB, Kind::Line, clBlue).size(), 1);

    // With fewer than two values only the zero line is drawn.
    const TPlotDrawing one = DrawScope(8, 22, {5}, {5}, 3, 0);
    EXPECT_EQ(OfKind(one, Kind::Line, clMaroon), (QList<TPlotShape>{Seg(0, 10, 8, 10, clMaroon)}));
    EXPECT_TRUE(OfKind(one, Kind::Line, clGreen).isEmpty());
}

// H = 70000, so the zero line is at 35000. With scale 1 the top is 35000 minus the product 32767 *
// 70000 truncated to 32 bits.
TEST(Plots, ScopeProductsWrapAs32Bit)
{
    // 32767 * 70000 overflows 32 bits: the plot arithmetic wraps instead of failing.
    const TPlotDrawing d = DrawScope(4, 70002, {32767, 32767}, {}, 1, 0);
    const int32_t wrapped = static_cast<int32_t>(int64_t(32767) * 70000);
    EXPECT_EQ(OfKind(d, Kind::Line, clGreen)[0].top, 35000 - wrapped);
}

// Half-slot boundaries fall every 1.25 pixels and round to 0, 1, 2, 4, 5, 6, 8, 9, 10. Red takes
// the first half of each slot and green the second. Tops are H minus the value with H = 100, so
// 150 gives -50 and 0 gives 100, below the bottom at 99.
TEST(Plots, GNSSHalfSlotsRoundTiesToEven)
{
    // W = 10, four values: slots 2.5 wide; 2.5 rounds to 2 and 7.5 to 8.
    const TPlotDrawing d =
        DrawGNSS(10, 102, QByteArray("\x0A\x14\x1E\x28", 4), QByteArray("\x32\x64\x96\x00", 4), 0);
    EXPECT_EQ(OfKind(d, Kind::Rect, clGreen),
              (QList<TPlotShape>{Bar(1, 90, 2, 99, clGreen), Bar(4, 80, 5, 99, clGreen),
                                 Bar(6, 70, 8, 99, clGreen), Bar(9, 60, 10, 99, clGreen)}));
    // A value of 150 runs off the top.
    EXPECT_EQ(OfKind(d, Kind::Rect, clRed),
              (QList<TPlotShape>{Bar(0, 50, 1, 99, clRed), Bar(2, 0, 4, 99, clRed), Bar(5, -50, 6, 99, clRed),
                                 Bar(8, 100, 9, 99, clRed)}));
    QStringList texts;
    for (const TPlotShape& s : d.shapes)
        if (s.kind == Kind::Text)
            texts << QStringLiteral("%1@%2,%3").arg(s.text).arg(s.left).arg(s.top);
    // The legend sits at x 18, as the page-mark text does, while both labels sit at x -40.
    EXPECT_EQ(texts, QStringList({"X:4 Y:100@18,1", "GPS@-40,1", "Glonass@-40,16"}));
}

// The diameter turns about centre (8,8) with radius 6 in 16 steps per full turn. Counter 4 is
// vertical and 8 is the reversed horizontal. Counter 2 gives 6*cos 45 degrees truncated to 4:
// (4,4)-(12,12).
TEST(Plots, PageMarkIndicatorTurns)
{
    const struct
    {
        uint8_t counter;
        TPlotShape diameter;
    } marks[] = {
        {0, Seg(2, 8, 14, 8, clBlue, 2)},   {2, Seg(4, 4, 12, 12, clBlue, 2)},
        {4, Seg(8, 2, 8, 14, clBlue, 2)},   {1, Seg(2, 6, 14, 10, clBlue, 2)},
        {8, Seg(14, 8, 2, 8, clBlue, 2)},   {12, Seg(8, 14, 8, 2, clBlue, 2)},
        {15, Seg(2, 10, 14, 6, clBlue, 2)},
    };
    for (const auto& m : marks) {
        TPlotDrawing d;
        DrawPageMark(d, m.counter, 7, 1000);
        ASSERT_EQ(d.shapes.size(), 3);
        EXPECT_EQ(d.shapes[0].text, "X:7 Y:1000");
        EXPECT_EQ(d.shapes[0].left, 18);
        EXPECT_EQ(d.shapes[1].kind, Kind::Ellipse);
        EXPECT_EQ(d.shapes[2], m.diameter) << int(m.counter);
    }
}

// Ten redraws plus six more make 16, which wraps to 0. Draw(FFT) advances the same counter as
// DrawFFT, and the scope and GNSS counters move only on their own draws.
TEST(Plots, RedrawCountersWrapAtSixteen)
{
    TDiagPlots plots;
    for (int i = 0; i < 10; ++i)
        plots.DrawFFT(241, 117);
    EXPECT_EQ(plots.FFTPgs, 10);
    for (int i = 0; i < 6; ++i)
        plots.Draw(TPlotKind::FFT, 241, 117);
    EXPECT_EQ(plots.FFTPgs, 0);
    EXPECT_EQ(plots.SCPPgs, 0);
    plots.DrawScope(241, 117);
    plots.DrawGNSS(241, 117);
    EXPECT_EQ(plots.SCPPgs, 1);
    EXPECT_EQ(plots.GPSPgs, 1);
}

// FFT scale is round(1.2 * largest value): 2000 gives 2400. Scope scale is round(2.4 * largest
// magnitude): -700 gives 1680, and -32768 gives 78643. With no data the base is 1. Each result is
// also written under "dbg".
TEST(Plots, AutoScaleAndSettings)
{
    TempProgram program;
    TDiagPlots plots;
    EXPECT_EQ(plots.AutoScaleFFT(), 1); // round(1.2)
    EXPECT_EQ(plots.AutoScaleSCP(), 2); // round(2.4)

    plots.HandleBlob(1, QByteArray("\xE8\x03", 2));         // 1000
    plots.HandleBlob(2, QByteArray("\xD0\x07\x05\x00", 4)); // 2000, 5
    plots.HandleBlob(3, QByteArray("\x44\xFD\xF4\x01", 4)); // -700, 500
    EXPECT_EQ(plots.AutoScaleFFT(), 2400);
    EXPECT_EQ(plots.AutoScaleSCP(), 1680);
    EXPECT_EQ(plots.blobFFTscale, 2400);
    EXPECT_EQ(AppIni().ReadInteger("dbg", "blobFFTscale", 0), 2400);
    EXPECT_EQ(AppIni().ReadInteger("dbg", "blobSCPscale", 0), 1680);

    plots.HandleBlob(4, QByteArray("\x00\x80", 2)); // -32768
    EXPECT_EQ(plots.AutoScaleSCP(), 78643);         // round(78643.2)
}

// Missing keys load as 1000. A stored 0 loads as 1, while 250 is kept as it is.
TEST(Plots, ScalesFromSettings)
{
    TempProgram program;
    TDiagPlots plots;
    plots.LoadScales();
    EXPECT_EQ(plots.blobFFTscale, 1000);
    EXPECT_EQ(plots.blobSCPscale, 1000);

    AppIni().WriteInteger("dbg", "blobFFTscale", 0);
    AppIni().WriteInteger("dbg", "blobSCPscale", 250);
    plots.LoadScales();
    EXPECT_EQ(plots.blobFFTscale, 1);
    EXPECT_EQ(plots.blobSCPscale, 250);
}
