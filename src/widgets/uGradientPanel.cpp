/*
 * Paints a caption bar and keeps it at the top of its parent. In a box layout it is moved to the
 * front; otherwise it follows the parent's resize events and sets its own geometry.
 */
#include "widgets/uGradientPanel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

TGradientPanel::TGradientPanel(QWidget* parent) : QWidget(parent)
{
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { setAccessibleDescription(name); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TGradientPanel::TGradientPanel(const QString& caption, QWidget* parent) : TGradientPanel(parent)
{
    SetCaption(caption);
}

void TGradientPanel::SetCaption(const QString& caption)
{
    // An equal caption returns at once: no repaint and no CaptionChanged.
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(caption);
    update();
    emit CaptionChanged(caption);
}

void TGradientPanel::Loaded()
{
    setFixedHeight(kHeight);
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
        // First in its parent's layout: the bar sits at the top.
        box->removeWidget(this);
        box->insertWidget(0, this);
    } else {
        // Every later resize of the parent runs AlignTop again through eventFilter, keeping the
        // bar as wide as the parent.
        parent->installEventFilter(this);
        AlignTop();
    }
}

void TGradientPanel::AlignTop()
{
    if (QWidget* parent = parentWidget())
        setGeometry(0, 0, parent->width(), kHeight);
}

bool TGradientPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        AlignTop();
    return QWidget::eventFilter(watched, event);
}

QPoint TGradientPanel::CaptionPos() const
{
    // pointSize() is -1 for a font set in pixels; the clamp then gives x = 1.
    return QPoint(1 + std::max(font().pointSize(), 0), 2);
}

void TGradientPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The leftmost pixel column is left unpainted.
    const QRect r = rect().adjusted(1, 0, 0, 0);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, QColor(255, 255, 255));
    gradient.setColorAt(1, QColor(192, 192, 192));
    painter.fillRect(r, gradient);
    if (m_caption.isEmpty())
        return;
    const QPoint at = CaptionPos();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // The text box runs from the caption position to the bar's right edge and is never narrower
    // than 0.
    painter.drawText(QRect(at.x(), at.y(), std::max(r.right() - at.x(), 0), height() - at.y()),
                     Qt::AlignLeft | Qt::AlignTop, m_caption);
}
