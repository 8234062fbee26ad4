/*
 * Paints and handles the column header of a TKVListBox. paintSection asks the owner for each
 * column's caption, filter state, sort column and sort direction. It then draws one mark built by
 * SortUpMark, SortDownMark or SquareMark. A left press stores the section in m_pressed, which
 * gives it the pressed look until a release. A right press is reported as RightClicked and goes no
 * further.
 */
#include "widgets/KVListHeader.h"

#include "widgets/uKVListBox.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

TKVListHeader::TKVListHeader(TKVListBox* owner) : QHeaderView(Qt::Horizontal, owner), m_owner(owner)
{
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0); // the last column may be as narrow as 4, stored widths as they are
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QPolygon TKVListHeader::SortUpMark(const QRect& r)
{
    // R is one past the right edge, so the mark lies 3 to 11 pixels left of it: for a section at x
    // 100 with width 80, R is 180 and the points sit at x 177, 169 and 173.
    const int R = r.left() + r.width();
    const int T = r.top();
    return QPolygon({QPoint(R - 3, T + 6), QPoint(R - 11, T + 6), QPoint(R - 7, T + 12)});
}

QPolygon TKVListHeader::SortDownMark(const QRect& r)
{
    const int R = r.left() + r.width();
    const int T = r.top();
    // This mirrors SortUpMark: the base is at T+12 and the tip is at T+6.
    return QPolygon({QPoint(R - 3, T + 12), QPoint(R - 11, T + 12), QPoint(R - 7, T + 6)});
}

QPolygon TKVListHeader::SquareMark(const QRect& r)
{
    const int R = r.left() + r.width();
    const int T = r.top();
    // The result is a 4 by 4 square spanning x R-9 to R-5 and y T+7 to T+11.
    return QPolygon(
        {QPoint(R - 5, T + 7), QPoint(R - 9, T + 7), QPoint(R - 9, T + 11), QPoint(R - 5, T + 11)});
}

void TKVListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const bool pressed = logicalIndex == m_pressed;
    painter->save();
    // The pressed section's fill moves one more pixel right and one pixel down, which gives a
    // sunken look.
    const QRect g = pressed ? rect.adjusted(2, 1, 0, 0) : rect.adjusted(1, 0, 0, 0);
    QLinearGradient gradient(g.topLeft(), g.bottomLeft());
    gradient.setColorAt(0, pressed ? QColor(176, 255, 255) : QColor(255, 255, 255));
    gradient.setColorAt(1, pressed ? QColor(0, 160, 160) : QColor(192, 192, 192));
    painter->fillRect(g, gradient);

    painter->setPen(Qt::black);
    painter->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    // Only the last section draws its right edge; the other sections get theirs from the next
    // section's left line.
    if (logicalIndex == count() - 1)
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());

    const QString caption = m_owner->SectionCaption(logicalIndex);
    if (!caption.isEmpty()) {
        // The caption is indented by the font's point size. The value is clamped at 0 because
        // pointSize() is -1 for a font sized in pixels.
        const int pt = std::max(font().pointSize(), 0);
        painter->setFont(font());
        painter->drawText(QRect(g.left() + pt, g.top() + 2, g.width() - pt, g.height() - 2),
                          Qt::AlignLeft | Qt::AlignTop, caption);
    }

    // The mark is filled red when the column is filtered and lime otherwise.
    painter->setBrush(m_owner->ColumnFiltered(logicalIndex) ? QColor(255, 0, 0) : QColor(0, 255, 0));
    painter->setPen(Qt::black);
    // A triangle appears only on the owner's sort column with direction sdUp or sdDown; every
    // other case gets the square.
    if (logicalIndex == m_owner->SortCol() && m_owner->SortDir() == TSortDir::sdUp)
        painter->drawPolygon(SortUpMark(rect));
    else if (logicalIndex == m_owner->SortCol() && m_owner->SortDir() == TSortDir::sdDown)
        painter->drawPolygon(SortDownMark(rect));
    else
        painter->drawPolygon(SquareMark(rect));
    painter->restore();
}

void TKVListHeader::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        // Returning without calling the base handler keeps a right click from pressing or clicking
        // the section.
        emit RightClicked(int(e->position().x()));
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        // logicalIndexAt gives -1 outside any section, so a press there shows no pressed look.
        m_pressed = logicalIndexAt(e->position().toPoint());
        viewport()->update();
    }
    QHeaderView::mousePressEvent(e);
}

void TKVListHeader::mouseReleaseEvent(QMouseEvent* e)
{
    // A release of any button clears the pressed look and repaints.
    if (m_pressed >= 0) {
        m_pressed = -1;
        viewport()->update();
    }
    QHeaderView::mouseReleaseEvent(e);
}
