#include "app/PlotPainter.h"

#include "widgets/ColorRef.h"
#include "widgets/LaidOutText.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

// The pen of the shape; one plot draws a hundred shapes in a few pens, so the painter's pen is
// changed only when the colour or width does.
void SetPen(QPainter& painter, const TPlotShape& s)
{
    const int width = std::max(1, s.penWidth);
    const QPen& current = painter.pen();
    const QColor color = ColorRefToQColor(s.pen);
    if (current.width() == width && current.color() == color && current.capStyle() == Qt::FlatCap &&
        current.style() == Qt::SolidLine)
        return;
    QPen pen(color);
    pen.setWidth(width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
}

// The box left..right-1, top..bottom-1; empty when it has no pixel.
QRect Box(const TPlotShape& s)
{
    return QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1));
}

void PaintRect(QPainter& painter, const TPlotShape& s)
{
    const QRect box = Box(s);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    if (s.penWidth <= 1) {
        // A one-pixel outline is the box's first and last row and column: the box in the pen,
        // then what is inside them in the brush.
        painter.fillRect(box, ColorRefToQColor(s.pen));
        const QRect inside = box.adjusted(1, 1, -1, -1);
        if (inside.width() > 0 && inside.height() > 0)
            painter.fillRect(inside, ColorRefToQColor(s.brush));
        return;
    }
    painter.fillRect(box, ColorRefToQColor(s.brush));
    SetPen(painter, s);
    painter.setBrush(Qt::NoBrush);
    // An outline of w x h pixels is drawn by a rectangle one pixel smaller.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

void PaintEllipse(QPainter& painter, const TPlotShape& s)
{
    const QRect box = Box(s);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    SetPen(painter, s);
    painter.setBrush(ColorRefToQColor(s.brush));
    painter.drawEllipse(box.adjusted(0, 0, -1, -1));
}

// A run of lines in one pen (a trace) goes to the painter in one call; each line is still drawn
// on its own, the same pixels as line by line. Returns the shape after the run.
QList<TPlotShape>::const_iterator PaintLines(QPainter& painter, QList<TPlotShape>::const_iterator s,
                                             QList<TPlotShape>::const_iterator end)
{
    SetPen(painter, *s);
    thread_local std::vector<QLine> lines;
    lines.clear();
    const auto samePen = [first = *s](const TPlotShape& t) {
        return t.kind == TPlotShape::Kind::Line && t.pen == first.pen &&
               std::max(1, t.penWidth) == std::max(1, first.penWidth);
    };
    for (; s != end && samePen(*s); ++s)
        if (s->left != s->right || s->top != s->bottom) // the end point is not drawn, so nothing is
            lines.emplace_back(s->left, s->top, s->right, s->bottom);
    if (!lines.empty())
        painter.drawLines(lines.data(), int(lines.size()));
    return s;
}

// The text on its brush colour, the box as wide as the text and as high as the font's line.
void PaintText(QPainter& painter, const TPlotShape& s)
{
    const QStaticText& text = LaidOutText(painter.font(), s.text);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(QRectF(s.left, s.top, text.size().width(), metrics.ascent() + metrics.descent()),
                     ColorRefToQColor(s.brush));
    painter.setPen(ColorRefToQColor(s.font));
    painter.drawStaticText(s.left, s.top, text);
}

} // namespace

void PaintPlot(QPainter& painter, const TPlotDrawing& drawing)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, drawing.width, drawing.height), ColorRefToQColor(drawing.background));
    for (auto it = drawing.shapes.begin(); it != drawing.shapes.end();) {
        if (it->kind == TPlotShape::Kind::Line) {
            it = PaintLines(painter, it, drawing.shapes.end());
            continue;
        }
        const TPlotShape& s = *it++;
        switch (s.kind) {
        case TPlotShape::Kind::Rect:
            PaintRect(painter, s);
            break;
        case TPlotShape::Kind::Ellipse:
            PaintEllipse(painter, s);
            break;
        case TPlotShape::Kind::Line:
            break; // above
        case TPlotShape::Kind::Text:
            PaintText(painter, s);
            break;
        }
    }
    painter.restore();
}

QImage PlotImage(const TPlotDrawing& drawing, const QFont& font)
{
    QImage image(std::max(1, drawing.width), std::max(1, drawing.height), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(font);
    PaintPlot(painter, drawing);
    return image;
}
