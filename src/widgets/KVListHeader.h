#pragma once

#include <QHeaderView>

class TKVListBox;

// The column header of a TKVListBox: sections painted with a white-to-grey gradient (cyan when
// pressed), black edges, the caption offset by the font's point size, and the sort triangle or
// the square mark in lime (column not filtered) or red (filtered). Emits RightClicked with the
// x of a right click.
class TKVListHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TKVListHeader(TKVListBox* owner);

    // The corners of the mark of a section whose rectangle is r.
    static QPolygon SortUpMark(const QRect& r);
    static QPolygon SortDownMark(const QRect& r);
    static QPolygon SquareMark(const QRect& r);

    int PressedSection() const { return m_pressed; }

signals:
    void RightClicked(int x);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TKVListBox* m_owner;
    int m_pressed = -1;
};
