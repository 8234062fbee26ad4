#include "app/PlotPanel.h"

#include "app/PlotImage.h"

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
        auto* button = new QToolButton(m_image);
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
    if (m_scale)
        m_scale->move(client.width() - kScaleButtonSize - 1, 1);
    emit resized(client.width(), client.height());
}
