#pragma once

#include <QFrame>

class QAbstractButton;
class TPlotImage;

// A plot panel of the terminal window's right column: the plot's image fills it, and the small
// auto-scale button, when the plot has one, sits in its top-right corner. A change of size is
// reported so the owner redraws the plot at the new size.
class TPlotPanel : public QFrame
{
    Q_OBJECT
public:
    // name: the panel's objectName; imageName: the image's; scaleButtonName empty for none.
    TPlotPanel(const QString& name, const QString& imageName, const QString& scaleButtonName,
               QWidget* parent = nullptr);

    TPlotImage* Image() const { return m_image; }
    QAbstractButton* ScaleButton() const { return m_scale; }

signals:
    // The client size changed (PanelResize).
    void resized(int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TPlotImage* m_image = nullptr;
    QWidget* m_scaleMat = nullptr; // the button's opaque ground, a child of the image
    QAbstractButton* m_scale = nullptr;
};
