#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>
#include <QWidget>

// A toggle button of the main window that shows another window: button down shows the window,
// button up hides it, and the present state is applied at once. When the user closes the window
// itself, the button goes up. The link lives as long as the window.
class TShowButtonLink : public QObject
{
public:
    TShowButtonLink(QWidget* window, QAbstractButton* button)
        : QObject(window), m_window(window), m_button(button)
    {
        button->setCheckable(true);
        connect(button, &QAbstractButton::toggled, this, [this](bool down) { m_window->setVisible(down); });
        window->installEventFilter(this);
        window->setVisible(button->isChecked());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide && m_button && m_button->isChecked() &&
            !m_window->isVisible())
            m_button->setChecked(false);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    QPointer<QAbstractButton> m_button;
};
