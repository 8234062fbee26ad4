#include "framework/gui/ActivityFilter.h"

#include "framework/ActivityCounters.h"

#include <QEvent>
#include <QMouseEvent>

TActivityFilter::TActivityFilter(QObject* parent) : QObject(parent) {}

bool TActivityFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Input reaches a top-level QWindow once before Qt hands it on to widgets (and up their
    // parents), so counting at the window counts each press once.
    if (watched->isWindowType()) {
        if (event->type() == QEvent::KeyPress) {
            CountKey();
        } else if (event->type() == QEvent::MouseButtonPress) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::LeftButton || button == Qt::RightButton)
                CountClick();
        }
    }
    return QObject::eventFilter(watched, event);
}
