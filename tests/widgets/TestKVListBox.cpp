/*
 * Tests the list box against a TListOwner that serves kItems. Covered are column sorting and
 * header clicks, sort keys from the owner, the filter pop-up and its stored filter strings, and
 * stored column widths. Mouse hits, the rows asked for while painting, selection, painted colours
 * and header marks are tested too. Each test gets a fresh temporary program folder, so stored
 * settings are read back only by lists made within the same test.
 */
#include "ListOwner.h"
#include "framework/AppIni.h"
#include "support/TempProgram.h"
#include "widgets/KVFilterPopup.h"
#include "widgets/KVListHeader.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Name, Value, State. Alpha/alpha differ only in case; the state column has on/ON/On/off.
const QList<QStringList> kItems = {
    {QStringLiteral("beta"), QStringLiteral("10"), QStringLiteral("on")},
    {QStringLiteral("Alpha"), QStringLiteral("2"), QStringLiteral("ON")},
    {QStringLiteral("alpha"), QStringLiteral("3"), QStringLiteral("off")},
    {QStringLiteral("Gamma"), QStringLiteral("1"), QStringLiteral("On")},
    {QStringLiteral("delta|x"), QStringLiteral("5.5"), QStringLiteral("off")},
};

class KVListBoxTest : public ::testing::Test
{
protected:
    // Declared first, so the temporary folder is set up before the window and list, and is torn
    // down after them, since members are destroyed in reverse order.
    TempProgram program;
    QWidget window;
    TListOwner owner;
    TKVListBox* list = nullptr;

    void SetUp() override
    {
        // Setting reads the Form22 section, the same name this window gets. A second window given
        // this name reads the same stored widths and filters.
        window.setObjectName(QStringLiteral("Form22"));
        window.resize(400, 300);
        owner.items = kItems;
        list = MakeList(&window);
    }

    TKVListBox* MakeList(QWidget* parent)
    {
        auto* l = new TKVListBox(parent);
        l->setObjectName(QStringLiteral("lbValues"));
        l->AddSection(QStringLiteral("Name"), 100);
        l->AddSection(QStringLiteral("Value"), 100);
        l->AddSection(QStringLiteral("State"), 100);
        l->setGeometry(0, 0, 400, 300);
        owner.Attach(*l);
        // Loaded comes after the sections and the owner are in place.
        l->Loaded();
        return l;
    }

    TIntArr Rows() const
    {
        TIntArr rows;
        list->GetLBInxArr(rows);
        return rows;
    }

    QPoint SectionPoint(int column) const
    {
        // Five pixels into the section from its left edge, in the header viewport's coordinates.
        return QPoint(list->Header()->sectionViewportPosition(column) + 5, 5);
    }

    void ClickHeader(int column)
    {
        QTest::mouseClick(list->Header()->viewport(), Qt::LeftButton, {}, SectionPoint(column));
    }

    QString Setting(const QString& key) const
    {
        // "?" as the default shows a key that was never written.
        return AppIni().ReadString(QStringLiteral("Form22"), key, "?");
    }
};

TEST_F(KVListBoxTest, SortsEachColumnUpAndDownWithKeyRotation)
{
    list->SetCount(int(kItems.size()));
    struct Case
    {
        int column;
        TIntArr up;
    };
    // Alpha and alpha tie on the name and are ordered by the value; the state column is ordered
    // by the state, then the name (the later column), then the value.
    const Case cases[] = {
        {0, {1, 2, 0, 4, 3}},
        {1, {3, 0, 1, 2, 4}},
        {2, {2, 4, 1, 0, 3}},
    };
    // Values sort as text, so 1, 10, 2, 3, 5.5 gives items 3, 0, 1, 2, 4. Names ignore case, so
    // Alpha and alpha (items 1 and 2) tie and fall back to the value. Each down order is the up
    // order fully reversed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        list->Sort(c.column, TSortDir::sdUp);
        EXPECT_EQ(Rows(), c.up);
        list->Sort(c.column, TSortDir::sdDown);
        TIntArr down = c.up;
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(Rows(), down);
    }
    // sdNone restores the data order but keeps column 2 as the sort column.
    list->Sort(2, TSortDir::sdNone);
    EXPECT_EQ(Rows(), (TIntArr{0, 1, 2, 3, 4}));
    EXPECT_EQ(list->SortCol(), 2);
}

TEST_F(KVListBoxTest, HeaderClicksToggleTheSortColumnAndKeepTheDirectionForAnother)
{
    window.show();
    list->SetCount(int(kItems.size()));
    // At creation the list sorts column 0 up: Alpha, alpha, beta, delta|x, Gamma.
    EXPECT_EQ(Rows(), (TIntArr{1, 2, 0, 4, 3})); // column 0 up at creation
    ClickHeader(0);
    EXPECT_EQ(list->SortDir(), TSortDir::sdDown);
    EXPECT_EQ(Rows(), (TIntArr{3, 4, 0, 2, 1}));
    ClickHeader(0);
    EXPECT_EQ(list->SortDir(), TSortDir::sdUp);
    EXPECT_EQ(Rows(), (TIntArr{1, 2, 0, 4, 3}));
    // This click turns column 0 down again. The click on column 1 then keeps that direction,
    // giving 5.5, 3, 2, 10, 1 as text sorted down.
    ClickHeader(0);
    ClickHeader(1); // another column: sorted by it, still down
    EXPECT_EQ(list->SortCol(), 1);
    EXPECT_EQ(list->SortDir(), TSortDir::sdDown);
    EXPECT_EQ(Rows(), (TIntArr{4, 2, 1, 0, 3}));
}

TEST_F(KVListBoxTest, SortKeysComeFromOnSortFieldWhenSet)
{
    // Keys reversed per item: the last item sorts first.
    list->SetOnSortField([](TKVListBox*, int aInx, int, const TSortNextField& next) {
        // Item i gets the key 'z' minus i, so item 4 gets 'v' and sorts first.
        next(QString(QLatin1Char(char('z' - aInx))));
    });
    list->SetCount(int(kItems.size()));
    EXPECT_EQ(Rows(), (TIntArr{4, 3, 2, 1, 0}));
}

TEST_F(KVListBoxTest, SettingTheSameCountNeitherResortsNorAsks)
{
    list->SetCount(int(kItems.size()));
    owner.asked.clear();
    // Renamed to aaa, item 0 would sort first on a rebuild. The unchanged order and the empty
    // record show that setting the same count skips the rebuild.
    owner.items[0][0] = QStringLiteral("aaa"); // would sort first
    list->SetCount(int(kItems.size()));
    EXPECT_TRUE(owner.asked.isEmpty());
    EXPECT_EQ(Rows(), (TIntArr{1, 2, 0, 4, 3}));
    list->Invalidate(); // repaints, does not rebuild
    EXPECT_TRUE(owner.asked.isEmpty());
    EXPECT_EQ(Rows(), (TIntArr{1, 2, 0, 4, 3}));
}

TEST_F(KVListBoxTest, FilterPopupHidesAndGreyForcesRowsAndWritesTheSettings)
{
    window.show();
    list->SetCount(int(kItems.size()));
    // A right click on the State section opens its pop-up with each value once (without case).
    QTest::mousePress(list->Header()->viewport(), Qt::RightButton, {}, SectionPoint(2));
    // The same pop-up object serves every column; it shows on, ON and On as one entry.
    TKVFilterPopup* popup = list->FilterPopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Texts(), (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    // Placed 8 pixels right of the section's left edge and 8 down, and 80 pixels wider than the
    // section.
    EXPECT_EQ(popup->x(),
              list->Header()->mapTo(list, QPoint(list->Header()->sectionViewportPosition(2), 0)).x() + 8);
    EXPECT_EQ(popup->y(), 8);
    EXPECT_EQ(popup->width(), list->SectionWidth(2) + 80);

    // Unchecking on stores it upper-cased after a minus, under a key ending in the caption
    // upper-cased. Only the off rows, items 2 and 4, remain, still in name order.
    popup->SetCheck(1, TFilterCheck::Unchecked);
    EXPECT_EQ(list->FilterString(2), QStringLiteral("|-ON|"));
    EXPECT_EQ(Setting(QStringLiteral("LBx_lbValues.filter.STATE")), QStringLiteral("|-ON|"));
    EXPECT_EQ(Rows(), (TIntArr{2, 4}));
    EXPECT_TRUE(list->ColumnFiltered(2));
    EXPECT_TRUE(popup->isVisible()); // stays open

    // Greying Alpha in the name column brings back both rows named alpha, whatever the state.
    list->OpenFilterPopup(0);
    EXPECT_EQ(popup->Texts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"),
                                           QStringLiteral("delta|x"), QStringLiteral("Gamma")}));
    // A greyed value is stored after a plus and shows its rows even where another column's filter
    // hides them. Item 1 (Alpha, state ON) comes back beside item 2.
    popup->SetCheck(0, TFilterCheck::Greyed);
    EXPECT_EQ(list->FilterString(0), QStringLiteral("|+ALPHA|"));
    EXPECT_EQ(Rows(), (TIntArr{1, 2, 4}));

    // A vertical bar is stored escaped, and the value's row is hidden.
    popup->SetCheck(2, TFilterCheck::Unchecked);
    // The bar inside delta|x is stored as %7C, so it cannot be read as the separator between
    // entries.
    EXPECT_EQ(list->FilterString(0), QStringLiteral("|+ALPHA|-DELTA%7CX|"));
    EXPECT_EQ(Rows(), (TIntArr{1, 2}));

    // sdNone shows every item, unfiltered.
    list->Sort(0, TSortDir::sdNone);
    // While the sort is sdNone, both stored filters are ignored and all five items show in data
    // order.
    EXPECT_EQ(Rows(), (TIntArr{0, 1, 2, 3, 4}));

    // The pop-up reopened shows the stored states; a right click closes it.
    list->Sort(0, TSortDir::sdUp);
    list->OpenFilterPopup(2);
    // Reopened on the state column, the pop-up shows off still checked and on unchecked.
    EXPECT_EQ(popup->Checks(), (QList<TFilterCheck>{TFilterCheck::Checked, TFilterCheck::Unchecked}));
    QTest::mousePress(popup->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(popup->isVisible());

    // A list loaded from the same settings filters the same way.
    QWidget other;
    other.setObjectName(QStringLiteral("Form22"));
    TKVListBox* again = MakeList(&other);
    // The second list reads both filter strings back and shows the same two rows.
    EXPECT_EQ(again->FilterString(0), QStringLiteral("|+ALPHA|-DELTA%7CX|"));
    EXPECT_EQ(again->FilterString(2), QStringLiteral("|-ON|"));
    again->SetCount(int(kItems.size()));
    TIntArr rows;
    again->GetLBInxArr(rows);
    EXPECT_EQ(rows, (TIntArr{1, 2}));
}

TEST_F(KVListBoxTest, EscapedFullStopAndNoPopupWithoutItems)
{
    window.show();
    QTest::mousePress(list->Header()->viewport(), Qt::RightButton, {}, SectionPoint(1));
    // With a count of 0, the right click opens nothing.
    EXPECT_FALSE(list->FilterPopup()->isVisible()); // Count 0
    list->SetCount(int(kItems.size()));
    list->OpenFilterPopup(1);
    const int at = int(list->FilterPopup()->Texts().indexOf(QStringLiteral("5.5")));
    ASSERT_GE(at, 0);
    list->FilterPopup()->SetCheck(at, TFilterCheck::Unchecked);
    // The full stop in 5.5 is stored as %2E.
    EXPECT_EQ(list->FilterString(1), QStringLiteral("|-5%2E5|"));
    EXPECT_FALSE(Rows().contains(4));
}

TEST_F(KVListBoxTest, WidthsAreStoredAndTheLastColumnFillsTheRest)
{
    window.show();
    QApplication::processEvents();
    QApplication::processEvents();
    // Make the rows' client width 243.
    const int vw = list->List()->viewport()->width();
    // Resizes the list by the difference, so the viewport comes out at exactly 243 pixels.
    list->resize(list->width() + (243 - vw), list->height());
    QApplication::processEvents();
    ASSERT_EQ(list->List()->viewport()->width(), 243);
    // 47 is 4 more than the 43 left after 100 + 100; likewise 27 is 4 more than the 23 left after
    // 120 + 100. Only the first two widths are stored, and the last entry stays empty.
    EXPECT_EQ(list->SectionWidth(2), 47);
    EXPECT_EQ(Setting(QStringLiteral("LBx_lbValues")), QStringLiteral("100,100,"));

    QSignalSpy resized(list, &TKVListBox::OnResize);
    list->SetSectionWidth(0, 120);
    EXPECT_EQ(list->SectionWidth(2), 27);
    EXPECT_EQ(Setting(QStringLiteral("LBx_lbValues")), QStringLiteral("120,100,"));
    EXPECT_GE(resized.count(), 1);
    // 120 + 300 already exceeds 243, so the last column drops to its least width of 4.
    list->SetSectionWidth(1, 300); // wider than the list: the last column keeps 4
    EXPECT_EQ(list->SectionWidth(1), 300);
    EXPECT_EQ(list->SectionWidth(2), 4);

    // Read back; a missing or invalid width gives 100.
    AppIni().WriteString(QStringLiteral("Form22"), QStringLiteral("LBx_lbValues"), QStringLiteral("80,x"));
    QWidget other;
    other.setObjectName(QStringLiteral("Form22"));
    TKVListBox* again = MakeList(&other);
    // 80 is read as stored. The x is not a number, and the second section gets 100.
    EXPECT_EQ(again->SectionWidth(0), 80);
    EXPECT_EQ(again->SectionWidth(1), 100);
}

TEST_F(KVListBoxTest, GetColumnTextGivesTheShownRowsInOrder)
{
    list->SetCount(int(kItems.size()));
    owner.asked.clear();
    QStringList sl{QStringLiteral("old")};
    // The old content of sl is replaced. The texts follow the shown order (Alpha, alpha, beta,
    // delta|x, Gamma), and every ask carries aInx -1, which PaintedRows leaves out.
    list->GetColumnText(1, sl);
    EXPECT_EQ(sl, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("10"),
                               QStringLiteral("5.5"), QStringLiteral("1")}));
    ASSERT_EQ(owner.asked.size(), 5);
    for (const auto& a : owner.asked) {
        EXPECT_EQ(a.aInx, -1);
        EXPECT_EQ(a.aColumn, 1);
    }
}

TEST_F(KVListBoxTest, RowMouseEventsCarryTheCellHit)
{
    window.show();
    list->SetCount(int(kItems.size()));
    QApplication::processEvents();
    QSignalSpy moves(list, &TKVListBox::OnMouseMove);
    QSignalSpy downs(list, &TKVListBox::OnMouseDown);
    QSignalSpy enters(list, &TKVListBox::OnMouseEnter);
    QSignalSpy leaves(list, &TKVListBox::OnMouseLeave);
    QTableView* view = list->List();
    const int rowTop = view->rowViewportPosition(1);
    const int colLeft = list->Header()->sectionViewportPosition(1);
    // Seven pixels right of and three below the top-left corner of the cell at row 1, column 1.
    const QPoint p(colLeft + 7, rowTop + 3);

    QTest::mouseMove(view->viewport(), p);
    ASSERT_EQ(moves.count(), 1);
    const auto hit = moves.at(0).at(0).value<TLBMouseEvent>();
    EXPECT_EQ(hit.aRow, 1);
    EXPECT_EQ(hit.aCol, 1);
    EXPECT_EQ(hit.aDataInx, Rows()[1]);
    // aX and aY are relative to the cell. The cell's rect spans the section's 100 pixels by the
    // row height.
    EXPECT_EQ(hit.aX, 7);
    EXPECT_EQ(hit.aY, 3);
    EXPECT_EQ(hit.aRect, QRect(colLeft, rowTop, 100, view->rowHeight(1)));
    EXPECT_EQ(enters.count(), 1);

    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, p);
    ASSERT_EQ(downs.count(), 1);
    const auto down = downs.at(0).at(0).value<TLBMouseEvent>();
    EXPECT_EQ(down.Button, Qt::LeftButton);
    EXPECT_TRUE(down.Shift & Qt::ShiftModifier);

    // Right of every section: the last column, whose cell runs to the row's right end.
    TLBMouseEvent far;
    // The point lies right of every section, yet the hit goes to column 2 with its rect stretched
    // to the viewport's last pixel column.
    ASSERT_TRUE(list->HitTest(QPoint(view->viewport()->width() - 1, rowTop + 1), far));
    EXPECT_EQ(far.aCol, 2);
    EXPECT_EQ(far.aRect.right(), view->viewport()->width() - 1);

    // Below the last row: no hit, and the mouse has left the rows.
    const QPoint below(10, view->rowViewportPosition(4) + view->rowHeight(4) + 5);
    TLBMouseEvent none;
    EXPECT_FALSE(list->HitTest(below, none));
    // A move below the rows emits no move, only one leave.
    QTest::mouseMove(view->viewport(), below);
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(leaves.count(), 1);
}

TEST_F(KVListBoxTest, OnlyPaintedRowsAreAskedFor)
{
    owner.items.clear();
    // Zero-padded names (n0000 to n0999) make name order equal index order, so row 500 shows item
    // 500.
    for (int i = 0; i < 1000; ++i)
        owner.items.append({QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i), "x"});
    list->SetItemHeight(16);
    window.show();
    list->SetCount(1000);
    // The rebuild asks once per item and column.
    EXPECT_EQ(owner.asked.size(), 3000);
    QApplication::processEvents();
    // After this scroll and a forced repaint, only rows from 500 on should be asked for.
    list->Scroll(500);
    owner.asked.clear();
    list->Invalidate();
    list->List()->viewport()->repaint();
    const int top = list->TopRow();
    EXPECT_EQ(top, 500);
    // The rows that fit at 16 pixels each, plus one for a row cut off at the bottom. The final
    // bound allows one row more, three columns each.
    const int visible = list->List()->viewport()->height() / 16 + 1;
    const QList<int> painted = owner.PaintedRows();
    ASSERT_FALSE(painted.isEmpty());
    for (int row : painted) {
        EXPECT_GE(row, top);
        EXPECT_LE(row, top + visible);
    }
    EXPECT_LE(owner.asked.size(), (visible + 1) * 3);
}

// Entries whose texts changed repaint their own rows only; one out of the list repaints nothing.
TEST_F(KVListBoxTest, InvalidateItemsRepaintsTheirRowsOnly)
{
    window.show();
    list->SetCount(int(kItems.size()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    // The data index shown at row 2, which is item 0 (beta) under the name sort.
    const int changed = Rows().at(2);
    const auto askedFor = [this] {
        QSet<int> data;
        for (const TListOwner::Ask& a : owner.asked)
            data.insert(a.aDataInx);
        return data;
    };

    owner.asked.clear();
    list->InvalidateItems({changed});
    QApplication::processEvents();
    EXPECT_EQ(askedFor(), QSet<int>{changed});

    owner.asked.clear();
    // Data index 12 matches no row, so nothing is asked for.
    list->InvalidateItems({int(kItems.size()) + 7});
    QApplication::processEvents();
    EXPECT_TRUE(owner.asked.isEmpty());

    list->Invalidate(); // every row shown
    QApplication::processEvents();
    // All five items are asked for again.
    EXPECT_EQ(askedFor().size(), kItems.size());
}

TEST_F(KVListBoxTest, SelectedXFollowsTheSelectedRowOnce)
{
    window.show();
    list->SetCount(int(kItems.size()));
    QSignalSpy selected(list, &TKVListBox::OnSelect);
    list->SetItemIndex(2);
    // Two repaints after the selection still give one OnSelect, carrying the data index at row 2.
    list->List()->viewport()->repaint();
    list->List()->viewport()->repaint();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), Rows()[2]);
    EXPECT_EQ(list->SelectedX(), Rows()[2]);
    EXPECT_EQ(list->ItemIndex(), 2);
    // Clearing the selection emits OnSelect a second time.
    list->SetSelectedX(-1);
    EXPECT_EQ(list->SelectedX(), -1);
    EXPECT_EQ(selected.count(), 2);
}

TEST_F(KVListBoxTest, ANewCountKeepsTheSelectedRowAndTheScrollPosition)
{
    // Items z000 to z199 sort after the five kItems names. Growing the count to 150 or shrinking
    // it to 120 therefore only adds or removes rows at the end, and rows 40 and 45 keep their
    // items.
    for (int i = 0; i < 200; ++i)
        owner.items.append({QStringLiteral("z%1").arg(i, 3, 10, QLatin1Char('0')), "", ""});
    window.show();
    list->SetCount(100);
    QApplication::processEvents();
    list->Scroll(40);
    list->SetItemIndex(45);
    QSignalSpy selected(list, &TKVListBox::OnSelect);
    list->SetCount(150);
    list->SetCount(120);
    EXPECT_EQ(list->TopRow(), 40);
    EXPECT_EQ(list->ItemIndex(), 45);
    // Fails only when the first OnSelect after the count changes carries -1.
    EXPECT_FALSE(selected.count() > 0 && selected.first().at(0).toInt() == -1) << "no passing -1";
}

TEST_F(KVListBoxTest, RowsPaintTheOwnersColoursAndAlignment)
{
    // Column 0 on a red background with colour value 1 for the text; column 1 right-aligned.
    list->SetOnDrawField([](TKVListBox*, int, int aDataInx, int aColumn, const TDrawNextField& draw) {
        // The last colour argument paints the cell: 0x0000FF shows as (255, 0, 0), so its low byte
        // is red.
        if (aColumn == 0)
            draw(QStringLiteral("W"), QLatin1Char('L'), kRowColor, 0x0000FF);
        else if (aColumn == 1)
            draw(QString::number(aDataInx), QLatin1Char('R'), 0x00FF00, kRowColor);
    });
    list->SetBGColor(0xFFFFFF);
    window.show();
    list->SetCount(2);
    QApplication::processEvents();
    const QImage img = list->List()->viewport()->grab().toImage();
    const int y = list->List()->rowViewportPosition(0) + 2;
    EXPECT_EQ(img.pixelColor(50, y), QColor(255, 0, 0)) << "cell background";
    // Pixel column 99 is the last of the 100-wide first section and holds the grid line. The
    // bottom pixel row at x 150 has that same colour.
    EXPECT_NE(img.pixelColor(99, y), QColor(255, 0, 0)) << "grid line in the last pixel column";
    EXPECT_EQ(img.pixelColor(150, list->List()->rowHeight(0) - 1).rgb(), img.pixelColor(99, y).rgb());
    // The right-aligned green text ends 7 pixels before the column's right end.
    int rightmostGreen = -1;
    for (int x = 100; x < 200; ++x) {
        for (int yy = 0; yy < list->List()->rowHeight(0); ++yy) {
            const QColor c = img.pixelColor(x, yy);
            if (c.green() > 100 && c.red() < 100 && c.blue() < 100)
                rightmostGreen = std::max(rightmostGreen, x);
        }
    }
    if (rightmostGreen >= 0) { // fonts present
        // Column 1 spans pixels 100 to 199, so its right-aligned text must end by x 193.
        EXPECT_LE(rightmostGreen, 200 - 7);
    }
    // The third column is not drawn by the owner: row background.
    EXPECT_EQ(img.pixelColor(210, y), QColor(255, 255, 255));
}

TEST_F(KVListBoxTest, HeaderMarksFollowSortAndFilter)
{
    const QRect r(100, 0, 100, 20);
    // For a 100 by 20 rect at x 100, every mark lies between x 189 and 197, just left of the right
    // edge at 199, and between rows 6 and 12. The up and down marks swap base and point.
    EXPECT_EQ(TKVListHeader::SortUpMark(r), QPolygon({QPoint(197, 6), QPoint(189, 6), QPoint(193, 12)}));
    EXPECT_EQ(TKVListHeader::SortDownMark(r), QPolygon({QPoint(197, 12), QPoint(189, 12), QPoint(193, 6)}));
    EXPECT_EQ(TKVListHeader::SquareMark(r),
              QPolygon({QPoint(195, 7), QPoint(191, 7), QPoint(191, 11), QPoint(195, 11)}));

    window.show();
    list->SetCount(int(kItems.size()));
    list->Sort(1, TSortDir::sdNone);
    QApplication::processEvents();
    QImage img = list->Header()->viewport()->grab().toImage();
    const int right = list->Header()->sectionViewportPosition(2);
    // right - 7 is x 193 in section 1 (pixels 100 to 199) at row 9, inside the square's 191 to 195
    // by 7 to 11.
    EXPECT_EQ(img.pixelColor(right - 7, 9), QColor(0, 255, 0)) << "square, lime: no filter";
    list->SetFilterString(1, QStringLiteral("|-2|"));
    QApplication::processEvents();
    img = list->Header()->viewport()->grab().toImage();
    EXPECT_EQ(img.pixelColor(right - 7, 9), QColor(255, 0, 0)) << "red: filtered";
    // The section's first pixel column is black.
    EXPECT_EQ(img.pixelColor(list->Header()->sectionViewportPosition(1), 5), QColor(0, 0, 0)) << "left edge";
}

} // namespace
