#pragma once

#include "framework/Colors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// One drawing operation of a plot, in image pixels.
struct TPlotShape
{
    enum class Kind
    {
        Rect,    // outlined with pen, filled with brush; right and bottom exclusive
        Ellipse, // inscribed in the box left..right, top..bottom; pen and brush as Rect
        Line,    // from (left, top) to (right, bottom); the end point is not drawn
        Text,    // text at (left, top) in font colour on the brush colour
    };

    Kind kind = Kind::Rect;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    uint32_t pen = clBlack;
    int penWidth = 1;
    uint32_t brush = clDataBackground;
    uint32_t font = clBlack;
    QString text;

    bool operator==(const TPlotShape&) const = default;
};

// What one redraw paints on a width x height image: the background, then the shapes in order.
struct TPlotDrawing
{
    int width = 0;
    int height = 0;
    uint32_t background = clDataBackground;
    QList<TPlotShape> shapes;
};

// The plots of the diagnostic blobs, as pure geometry; the window paints exactly these. Inside, H
// is the image height minus 2; products and quotients are 32-bit signed integers (an overflowing
// product wraps) and divisions truncate toward zero. counter is the plot's redraw counter.
TPlotDrawing DrawFFT(int width, int height, const QList<uint16_t>& a, const QList<uint16_t>& b, int32_t scale,
                     uint8_t counter);
TPlotDrawing DrawScope(int width, int height, const QList<int16_t>& a, const QList<int16_t>& b, int32_t scale,
                       uint8_t counter);
TPlotDrawing DrawGNSS(int width, int height, const QByteArray& gps, const QByteArray& glonass,
                      uint8_t counter);

// The legend "X:<x> Y:<y>" and the redraw indicator: a circle whose diameter turns 22.5 degrees
// per counter step.
void DrawPageMark(TPlotDrawing& drawing, uint8_t counter, int x, int y, uint32_t fontColor = clBlack);

// Nearest integer, ties to the even one.
int RoundEven(double x);
