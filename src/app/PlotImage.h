#pragma once

#include "app/PlotGeometry.h"

#include <QImage>
#include <QWidget>

// The image of a plot: shows the bitmap of its last redraw at its top-left corner.
class TPlotImage : public QWidget
{
    Q_OBJECT
public:
    explicit TPlotImage(QWidget* parent = nullptr);

    // Paints the drawing into the bitmap (which takes the drawing's size) and repaints.
    void SetDrawing(const TPlotDrawing& drawing);
    const QImage& Bitmap() const { return m_bitmap; }
    // Number of redraws shown so far.
    int Redraws() const { return m_redraws; }

signals:
    void redrawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
    int m_redraws = 0;
};
