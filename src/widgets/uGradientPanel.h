#pragma once

#include <QString>
#include <QWidget>

// The caption bar above a pane: a strip 18 pixels high across the top of its parent, painted
// with a vertical gradient from white to RGB(192,192,192) (starting 1 pixel from the left edge)
// and the caption at x = 1 + the font's point size, y = 2. No border, no bevel.
//
// Use: create it on the pane's parent (typically the first item of a QVBoxLayout) with its
// objectName and caption, then Loaded(), which fixes its height to 18 and puts it at the top.
class TGradientPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption NOTIFY CaptionChanged)
public:
    static constexpr int kHeight = 18;

    explicit TGradientPanel(QWidget* parent = nullptr);
    TGradientPanel(const QString& caption, QWidget* parent);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

    // Height 18 and aligned to the top of the parent, whatever was set before.
    void Loaded();

    // Where the caption is written, in the bar's coordinates (top-left of the text box).
    QPoint CaptionPos() const;

signals:
    void CaptionChanged(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AlignTop();

    QString m_caption;
};
