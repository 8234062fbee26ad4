#include "app/PlotPanel.h"

#include "app/PlotImage.h"
#include "framework/Colors.h"
#include "widgets/ColorRef.h"

#include <QPalette>
#include <QResizeEvent>
#include <QToolButton>

namespace {

constexpr int kScaleButtonSize = 16;

} // namespace

TPlotPanel::TPlotPanel(const QString& name, const QString& imageName, const QString& scaleButtonName,
                       QWidget* parent)
    : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setMinimumHeight(30);
    m_image = new TPlotImage(this);
    m_image->setObjectName(imageName);
    if (!scaleButtonName.isEmpty()) {
        // The button stands on an opaque mat in the plot's background colour, so a redraw of
        // the plot (several a second) leaves the button alone instead of painting it again.
        m_scaleMat = new QWidget(m_image);
        m_scaleMat->setAutoFillBackground(true);
        QPalette mat = m_scaleMat->palette();
        mat.setColor(QPalette::Window, ColorRefToQColor(clDataBackground));
        m_scaleMat->setPalette(mat);
        m_scaleMat->setFixedSize(kScaleButtonSize, kScaleButtonSize);
        auto* button = new QToolButton(m_scaleMat);
        button->setObjectName(scaleButtonName);
        button->setText(QStringLiteral("A"));
        button->setToolTip(QStringLiteral("Auto scale"));
        button->setFixedSize(kScaleButtonSize, kScaleButtonSize);
        m_scale = button;
    }
}

void TPlotPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QRect client = contentsRect();
    m_image->setGeometry(client);
    if (m_scaleMat)
        m_scaleMat->move(client.width() - kScaleButtonSize - 1, 1);
    emit resized(client.width(), client.height());
}
