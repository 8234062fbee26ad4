#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class TMemoPane;
class TPaneText;

// Keeps a pane widget in step with the lines of its pane core, once per timer tick: lines cut
// from the top are removed from the top, characters that grew the last line are appended to it,
// new lines are appended in their colours. The widget's text is never rewritten as a whole,
// except when nothing it shows is left in the core (after Clear, or when more than a whole pane
// came in one tick). The core learns the widget's height for its line limit.
class TPaneMirror : public QObject
{
    Q_OBJECT
public:
    TPaneMirror(TPaneText& core, TMemoPane& view, QObject* parent = nullptr);

    // Brings the widget up to the core's lines; does nothing when the core did not change.
    void Sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rewrite();
    // Grows the last shown line by tail and shows the core's lines from first on, as one edit.
    void ShowFrom(int first, const QString& tail = QString());

    TPaneText& m_core;
    TMemoPane& m_view;
    // The view's viewport, kept apart: its resize events also come while the view is being
    // destroyed, when the view itself must no longer be asked for anything.
    QPointer<QWidget> m_viewport;
    QStringList m_shown; // the texts the widget shows
    quint64 m_revision = 0;
};
