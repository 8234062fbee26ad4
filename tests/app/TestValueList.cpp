/*
 * Checks TValueList, a list of named values with time stamps, and ValueListCell, which turns an
 * entry index and column into the text, alignment and colours of one list cell. SetValue returns
 * the index of the entry it set. A name that matches an existing one regardless of case reuses
 * that entry's index. Column 2 shows the entry's age in whole seconds, measured against the time
 * passed in.
 */
#include "QtPrint.h"
#include "app/ValueList.h"
#include "app/ValueListCell.h"
#include "framework/Colors.h"
#include "support/MockClock.h"

#include <gtest/gtest.h>

TEST(ValueList, NamesAreUniqueWithoutCaseAndKeepTheirPlace)
{
    const QDateTime t0 = QDateTime(QDate(2026, 1, 15), QTime(12, 0));
    TValueList list;
    EXPECT_EQ(list.SetValue("T", "21", t0), 0);
    EXPECT_EQ(list.SetValue("Vbat", "3.61", t0), 1);
    // Same entry, so index 0 and Count stays 2; name, value and stamp all take the newer call's
    // values.
    EXPECT_EQ(list.SetValue("t", "22", t0.addSecs(5)), 0); // replaces in place, new spelling
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Entry(0).name, "t");
    EXPECT_EQ(list.Entry(0).value, "22");
    EXPECT_EQ(list.Entry(0).stamp, t0.addSecs(5));
    EXPECT_EQ(list.IndexOf("VBAT"), 1);
    EXPECT_EQ(list.IndexOf(QString::fromLatin1("\xC9")), -1);

    list.SetValue(QString::fromLatin1("\xE9t\xE9"), "x", t0); // Latin-1 letters fold too
    // The two spellings differ only in case, so the second call finds the entry at index 2 made by
    // the first.
    EXPECT_EQ(list.SetValue(QString::fromLatin1("\xC9T\xC9"), "y", t0), 2);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear empties the list, so the next name starts again at index 0.
    EXPECT_EQ(list.SetValue("Vbat", "3.5", t0), 0);
}

TEST(ValueList, CellTextsOfTheListControl)
{
    const QDateTime stamp = QDateTime(QDate(2026, 1, 15), QTime(12, 0));
    TValueList list;
    list.SetValue("  cfg ", " a=b\t", stamp);

    EXPECT_EQ(ValueListCell(list, 0, 0, stamp), (TListCell{"cfg", 'L', clBlue, kRowColorDefault}));
    EXPECT_EQ(ValueListCell(list, 0, 1, stamp), (TListCell{"a=b", 'R', clBlue, kRowColorDefault}));
    // Name and value come out trimmed of surrounding whitespace; the name is left-aligned, value
    // and age right-aligned.
    EXPECT_EQ(ValueListCell(list, 0, 2, stamp), (TListCell{"0", 'R', clBlue, kRowColorDefault}));
    EXPECT_FALSE(ValueListCell(list, 1, 0, stamp)); // past the entries: nothing drawn
    EXPECT_FALSE(ValueListCell(list, -1, 0, stamp));
    EXPECT_FALSE(ValueListCell(list, 0, 3, stamp));
}

TEST(ValueList, AgeIsWholeSecondsTruncated)
{
    const QDateTime stamp = QDateTime(QDate(2026, 1, 15), QTime(12, 0));
    const struct
    {
        qint64 ms;
        const char* age;
    } ages[] = {{0, "0"},    {999, "0"},   {1000, "1"}, {1999, "1"}, {61500, "61"}, {86400000, "86400"},
                {-999, "0"}, {-1500, "-1"}}; // a clock set back truncates toward zero
    TValueList list;
    list.SetValue("T", "21", stamp);
    for (const auto& a : ages)
        EXPECT_EQ(ValueListCell(list, 0, 2, stamp.addMSecs(a.ms))->text, a.age) << a.ms;
}

// An entry updated every 500 ms shows 0 while another ages one second a second.
TEST(ValueList, AgesAdvanceWithTheClock)
{
    MockClock clock;
    TValueList list;
    list.SetValue("fast", "1", Clock::currentDateTime());
    list.SetValue("slow", "1", Clock::currentDateTime());
    for (int step = 1; step <= 6; ++step) {
        clock.Advance(500);
        list.SetValue("fast", QString::number(step), Clock::currentDateTime());
        const QDateTime now = Clock::currentDateTime();
        EXPECT_EQ(ValueListCell(list, 0, 2, now)->text, "0");
        // At step 3, 1500 ms have passed since "slow" was set; truncated that is 1, which equals 3
        // / 2.
        EXPECT_EQ(ValueListCell(list, 1, 2, now)->text, QString::number(step / 2));
    }
}
