#include "app/PlotImage.h"

#include "app/PlotPainter.h"

#include <QPainter>

TPlotImage::TPlotImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotImage::SetDrawing(const TPlotDrawing& drawing)
{
    m_bitmap = PlotImage(drawing, font());
    ++m_redraws;
    update();
    emit redrawn();
}

void TPlotImage::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(0, 0, m_bitmap);
}
