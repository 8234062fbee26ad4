#include "app/PlotGeometry.h"
#include "app/PlotImage.h"
#include "app/PlotPainter.h"
#include "framework/Colors.h"
#include "widgets/ColorRef.h"

#include <QFont>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

uint32_t Pixel(const QImage& image, int x, int y)
{
    return QColorToColorRef(image.pixelColor(x, y));
}

} // namespace

// The painted image keeps the geometry's pixels: a rectangle covers left..right-1 and
// top..bottom-1 with its outline in the pen, the inside in the brush.
TEST(PlotPainter, FFTBarsLandWhereTheGeometrySays)
{
    // Scale 1000, H = 115: a value of 500 gives the bar from top 58 to bottom 114 (exclusive).
    const TPlotDrawing d = DrawFFT(241, 117, {500, 500}, {}, 1000, 0);
    const QImage image = PlotImage(d, QFont());
    ASSERT_EQ(image.size(), QSize(241, 117));
    // Bar 0: left 0, right 119 (exclusive), top 58, bottom 114 (exclusive).
    EXPECT_EQ(Pixel(image, 60, 58), clBlack);  // top edge
    EXPECT_EQ(Pixel(image, 60, 113), clBlack); // bottom edge
    EXPECT_EQ(Pixel(image, 60, 80), clGreen);  // inside
    EXPECT_EQ(Pixel(image, 60, 57), clDataBackground);
    EXPECT_EQ(Pixel(image, 60, 114), clDataBackground);
    EXPECT_EQ(Pixel(image, 118, 80), clBlack); // right edge is right - 1
    EXPECT_EQ(Pixel(image, 119, 80), clDataBackground);
}

TEST(PlotPainter, ScopeZeroLineAndTraceInTheirColours)
{
    const TPlotDrawing d = DrawScope(241, 117, {0, 0, 0, 0}, {}, 1000, 0);
    const QImage image = PlotImage(d, QFont());
    const int m = (117 - 2) / 2;
    // The green trace lies on the maroon zero line and is drawn after it.
    EXPECT_EQ(Pixel(image, 100, m), clGreen);
    EXPECT_EQ(Pixel(image, 100, m + 3), clDataBackground);
    // A tick at i*W/n for i = 1: x = 60, from M-2 to M+2.
    EXPECT_EQ(Pixel(image, 60, m - 2), clMaroon);
}

// Traces go to the painter a run of lines at a time; the pixels are those of drawing each line
// on its own, joints included, and a line of no length still draws nothing.
TEST(PlotPainter, TracesHaveThePixelsOfTheirLinesDrawnOneByOne)
{
    QList<int16_t> a, b;
    for (int i = 0; i < 128; ++i) {
        a.append(int16_t((i * 37 % 200 - 100) * 9));
        b.append(int16_t(i % 2 ? 700 : -700));
    }
    TPlotDrawing batched = DrawScope(241, 117, a, b, 1000, 3);
    TPlotShape line;
    line.kind = TPlotShape::Kind::Line;
    line.left = line.right = 20; // no length
    line.top = line.bottom = 20;
    line.pen = clRed;
    batched.shapes.append(line);
    line.right = 60;
    line.bottom = 90;
    line.penWidth = 3;
    batched.shapes.append(line);
    line.left = 60; // a joint with the wide line, in another pen
    line.top = 90;
    line.right = 100;
    line.bottom = 10;
    line.penWidth = 1;
    batched.shapes.append(line);

    // The same shapes with a rectangle of no pixels after each line, so no two lines form a run.
    TPlotDrawing oneByOne{batched.width, batched.height, batched.background, {}};
    TPlotShape nothing;
    nothing.kind = TPlotShape::Kind::Rect;
    int lines = 0;
    for (const TPlotShape& s : batched.shapes) {
        oneByOne.shapes.append(s);
        if (s.kind == TPlotShape::Kind::Line) {
            oneByOne.shapes.append(nothing);
            ++lines;
        }
    }
    ASSERT_GT(lines, 200);
    const QImage expected = PlotImage(oneByOne, QFont());
    const QImage image = PlotImage(batched, QFont());
    int differ = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differ += image.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST(PlotPainter, PageMarkCircleAndEmptyRectsDrawNothingWrong)
{
    TPlotDrawing d{50, 40, clDataBackground, {}};
    TPlotShape empty;
    empty.kind = TPlotShape::Kind::Rect;
    empty.left = 10;
    empty.right = 10; // no pixel
    empty.top = 5;
    empty.bottom = 20;
    empty.brush = clRed;
    d.shapes.append(empty);
    DrawPageMark(d, 0, 1, 2);
    const QImage image = PlotImage(d, QFont());
    EXPECT_EQ(Pixel(image, 10, 10), clDataBackground);
    EXPECT_EQ(Pixel(image, 1, 8), clBlue); // the circle's left edge
}

// The plot widget paints its drawing straight onto the screen: the same pixels as its bitmap,
// and the window colour around a drawing smaller than the widget.
TEST(PlotPainter, WidgetShowsTheBitmapsPixels)
{
    TPlotImage widget;
    widget.resize(260, 130);
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, QColor(Qt::magenta));
    widget.setPalette(p);
    const TPlotDrawing drawings[] = {
        DrawFFT(241, 117, {500, 900, 20, 0}, {300, 100, 700, 5}, 1000, 3),
        DrawScope(241, 117, {0, 400, -400, 200}, {-100, 100, 300, -300}, 1000, 7),
        DrawGNSS(241, 117, QByteArrayLiteral("\x32\x50\x64"), QByteArrayLiteral("\x10\x20"), 11),
    };
    for (const TPlotDrawing& d : drawings) {
        widget.SetDrawing(d);
        const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage bitmap = widget.Bitmap().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(bitmap.size(), QSize(241, 117));
        EXPECT_EQ(shown.copy(0, 0, 241, 117), bitmap);
        EXPECT_EQ(shown.pixelColor(250, 10), QColor(Qt::magenta));
        EXPECT_EQ(shown.pixelColor(10, 125), QColor(Qt::magenta));
    }
}
