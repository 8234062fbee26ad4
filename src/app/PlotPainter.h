#pragma once

#include "app/PlotGeometry.h"

#include <QImage>

class QPainter;

// Paints one plot redraw with QPainter, keeping the drawing's pixel rules: a rectangle covers
// left..right-1 and top..bottom-1 (outline in the pen, inside in the brush), an ellipse fills the
// same box, text sits with its top-left corner at (left, top) on the brush colour.
void PaintPlot(QPainter& painter, const TPlotDrawing& drawing);

// The drawing on an image of its own size (at least 1 x 1).
QImage PlotImage(const TPlotDrawing& drawing, const QFont& font);
