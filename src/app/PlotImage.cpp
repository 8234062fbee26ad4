#include "app/PlotImage.h"

#include "app/PlotPainter.h"

#include <QPainter>

TPlotImage::TPlotImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotImage::SetDrawing(const TPlotDrawing& drawing)
{
    m_drawing = drawing;
    m_painted = false;
    ++m_redraws;
    update();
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
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(0, 0, Bitmap());
}
