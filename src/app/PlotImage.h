#pragma once

#include "app/PlotGeometry.h"

#include <QImage>
#include <QWidget>

// The image of a plot: shows the bitmap of its last redraw at its top-left corner.
//
// A device may send hundreds of blobs a second; a redraw only keeps the latest drawing, which is
// painted when the widget is shown; the bitmap is made from it when it is asked for.
class TPlotImage : public QWidget
{
    Q_OBJECT
public:
    explicit TPlotImage(QWidget* parent = nullptr);

    // Takes the drawing as the bitmap's content (the bitmap takes the drawing's size) and
    // schedules a repaint.
    void SetDrawing(const TPlotDrawing& drawing);
    const QImage& Bitmap() const;
    // Number of redraws shown so far.
    int Redraws() const { return m_redraws; }

signals:
    void redrawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPlotDrawing m_drawing;
    mutable QImage m_bitmap;
    mutable bool m_painted = true; // m_bitmap shows m_drawing
    int m_redraws = 0;
};
