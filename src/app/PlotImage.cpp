#include "app/PlotImage.h"

#include "app/PlotPainter.h"

#include <QPainter>
#include <QRegion>

TPlotImage::TPlotImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotImage::SetDrawing(const TPlotDrawing& drawing)
{
    m_drawing = drawing;
    m_painted = false;
    ++m_redraws;
    // Children are opaque overlays (a button on its mat): only what they leave free is redrawn.
    update(QRegion(rect()).subtracted(childrenRegion()));
    emit redrawn();
}

const QImage& TPlotImage::Bitmap() const
{
    if (!m_painted) {
        m_bitmap = PlotImage(m_drawing, font());
        m_painted = true;
    }
    return m_bitmap;
}

void TPlotImage::paintEvent(QPaintEvent* event)
{
    (void)event;
    // The drawing is painted straight onto the widget, the same pixels as the bitmap without an
    // image in between; the window colour shows around it.
    QPainter painter(this);
    const QRect drawn(0, 0, m_drawing.width, m_drawing.height);
    for (const QRect& r : QRegion(rect()).subtracted(drawn))
        painter.fillRect(r, palette().color(QPalette::Window));
    if (drawn.isEmpty())
        return;
    painter.setClipRect(drawn, Qt::IntersectClip);
    PaintPlot(painter, m_drawing);
}
