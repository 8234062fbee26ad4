/*
 * Tests the pure list, filter and file-dialog helpers by feeding fixed inputs and comparing exact
 * results. The helpers cover column filter values and strings, row hiding, tab-joined sort keys,
 * the unsorted row index, stored column widths and dialog filters in Qt syntax. No widget is
 * created, so each test depends only on the helpers' own rules.
 */
#include "widgets/FileDialogFilter.h"
#include "widgets/ListColumns.h"
#include "widgets/ListFilter.h"
#include "widgets/ListRowIndex.h"

#include <gtest/gtest.h>

namespace {

TEST(ListRules, FilterValuesAreTrimmedEscapedAndUpperCased)
{
    // The cases show that values are trimmed and upper-cased. Some characters become "%" and two
    // hex digits, for example "|" becomes "%7C" and "é" becomes "%E9". An empty text stays empty.
    const struct
    {
        QString text, value;
    } cases[] = {
        {" on ", "ON"},     {"a|b", "A%7CB"},        {"1.5", "1%2E5"}, {"x=y;z", "X%3DY%3BZ"},
        {"\tTab\t", "TAB"}, {"caf\u00e9", "CAF%E9"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterValue(c.text), c.value) << c.text.toStdString();
}

TEST(ListRules, HiddenUnlessAnotherColumnForces)
{
    // Each column has its own filter: "-" marks a value that hides the row and "+" marks one that
    // keeps it. An empty filter ignores its column. The second row hides because "On " matches
    // "ON" after trimming and upper-casing. The fourth row stays because the third column's
    // "+KEEP" overrides the first column's "-ON".
    const QStringList filters{"|-ON|", "", "|+KEEP|"};
    EXPECT_TRUE(RowHidden({"on", "a", "x"}, filters));
    EXPECT_TRUE(RowHidden({"On ", "a", "x"}, filters));
    EXPECT_FALSE(RowHidden({"off", "a", "x"}, filters));
    EXPECT_FALSE(RowHidden({"ON", "a", "keep"}, filters));
    EXPECT_FALSE(RowHidden({"ON"}, {"|"})); // "|" alone: not filtered
    EXPECT_FALSE(FilterActive("|"));
    EXPECT_TRUE(FilterActive("|-A|"));
}

TEST(ListRules, FilterStringFromBoxesAndBack)
{
    const QStringList texts{"off", "on", "a.b"};
    // A checked text leaves no entry, an unchecked one adds "-" and a greyed one adds "+", each
    // with the encoded value. When all are checked only "|" remains, which FilterActive treats as
    // no filter.
    const QString filter =
        BuildFilterString(texts, {TFilterCheck::Checked, TFilterCheck::Unchecked, TFilterCheck::Greyed});
    EXPECT_EQ(filter, "|-ON|+A%2EB|");
    EXPECT_EQ(FilterCheckOf(filter, "off"), TFilterCheck::Checked);
    EXPECT_EQ(FilterCheckOf(filter, "ON"), TFilterCheck::Unchecked);
    EXPECT_EQ(FilterCheckOf(filter, "a.b"), TFilterCheck::Greyed);
    EXPECT_EQ(BuildFilterString(texts, {TFilterCheck::Checked, TFilterCheck::Checked, TFilterCheck::Checked}),
              "|");
}

TEST(ListRules, KeyRotationPutsTheSortColumnFirst)
{
    const QStringList keys{" a", "b ", "c"};
    // The keys are joined with tabs, starting at the sort column and wrapping round, with a
    // trailing tab. With true the keys are trimmed first, so " a" becomes "a" in the last case.
    EXPECT_EQ(RotatedSortKey(keys, false, 0), " a\tb \tc\t");
    EXPECT_EQ(RotatedSortKey(keys, false, 1), "b \tc\ta\t");
    EXPECT_EQ(RotatedSortKey(keys, false, 2), "c\ta\tb\t");
    EXPECT_EQ(RotatedSortKey(keys, true, 1), "b\tc\ta\t");
}

TEST(ListRules, RowIndexWithoutTextsIsDataOrder)
{
    TRowIndexInput in;
    in.count = 3;
    EXPECT_EQ(BuildRowIndex(in), (TIntArr{0, 1, 2}));
    in.count = 0;
    EXPECT_TRUE(BuildRowIndex(in).isEmpty());
}

TEST(ListRules, ColumnWidths)
{
    EXPECT_EQ(ColumnWidthsText({100, 100}), "100,100,");
    EXPECT_EQ(ColumnWidthsText({}), "");
    // Missing or unreadable widths fall back to 100, up to the requested count. LastColumnWidth
    // never goes below 4, even when the used width exceeds the total.
    EXPECT_EQ(ParseColumnWidths("120,80,", 2), (QList<int>{120, 80}));
    EXPECT_EQ(ParseColumnWidths("120,junk", 3), (QList<int>{120, 100, 100}));
    EXPECT_EQ(LastColumnWidth(200, 243), 47);
    EXPECT_EQ(LastColumnWidth(243, 243), 4);
    EXPECT_EQ(LastColumnWidth(300, 243), 4);
}

TEST(ListRules, FileFiltersInQtSyntax)
{
    // Each "description|patterns" pair becomes one Qt filter. The other letter case of each
    // pattern is added and "*.*" becomes "*". FirstFilterPattern returns the first pattern as
    // written.
    EXPECT_EQ(QtFileFilters("Text bestanden(*.txt)|*.TXT|Alle bestanden (*.*)|*.*"),
              (QStringList{"Text bestanden(*.txt) (*.TXT *.txt)", "Alle bestanden (*.*) (*)"}));
    EXPECT_EQ(QtFileFilters("Tool bestanden(*.exe)|ATPROGRAM.EXE"),
              (QStringList{"Tool bestanden(*.exe) (ATPROGRAM.EXE atprogram.exe)"}));
    EXPECT_EQ(QtFileFilters("Firmware|*.ehx;*.hex"), (QStringList{"Firmware (*.ehx *.EHX *.hex *.HEX)"}));
    EXPECT_EQ(FirstFilterPattern("Tool bestanden(*.exe)|ATPROGRAM.EXE"), "ATPROGRAM.EXE");
    EXPECT_EQ(FirstFilterPattern("Text bestanden(*.txt)|*.TXT|Alle bestanden (*.*)|*.*"), "*.TXT");
}

} // namespace
