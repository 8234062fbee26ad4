/*
 * Tests the text helpers behind language-file lines: percent escapes for window texts, doubled
 * quotes, tilde-separated lists, and laying lines out in sorted, aligned columns.
 */
#include "framework/LanguageText.h"

#include <gtest/gtest.h>

TEST(LanguageText, EscapesWhatWouldBreakALineAndReadsItBack)
{
    // A percent sign becomes %25, so a text such as 100%FF survives a round trip instead of being
    // decoded.
    EXPECT_EQ(EscapeWindowText("50%"), "50%25");
    EXPECT_EQ(EscapeWindowText("a|b\tc\r\n"), "a%7Cb%09c%0D%0A");
    for (const QString& text :
         {QStringLiteral("50%"), QStringLiteral("a|b\tc"), QStringLiteral("100%FF"), QStringLiteral("plain")})
        EXPECT_EQ(UnescapeWindowText(EscapeWindowText(text)), text);
    // Only a percent sign followed by two hex digits is decoded, and lower-case hex counts.
    EXPECT_EQ(UnescapeWindowText("50%zz %4"), "50%zz %4"); // not an escape: kept
    EXPECT_EQ(UnescapeWindowText("%7c"), "|");
}

TEST(LanguageText, QuotesAndLists)
{
    EXPECT_EQ(QuoteText("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(DequoteText(QuoteText("say \"hi\"")), "say \"hi\"");
    EXPECT_EQ(DequoteText("\"A~B~\"   |"), "A~B~"); // what follows the closing quote is not the text
    EXPECT_EQ(DequoteText("\"never closed"), "\"never closed");
    EXPECT_EQ(DequoteText("bare"), "bare");
    // The leading blank is trimmed, doubled tildes give an empty item, and a trailing tilde adds
    // no empty item.
    EXPECT_EQ(SplitListText(" a ~b~~c~"), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(SplitListText("a~b"), QStringList({"a", "b"}));
    EXPECT_EQ(SplitListText(""), QStringList());
    // Joining puts a tilde after every item, the last included.
    EXPECT_EQ(JoinListText({"a", "b"}), "a~b~");
    const TWindowTextParts parts = SplitWindowText(" \"Cap\"    | \"Hint\" ");
    EXPECT_EQ(parts.caption, "Cap");
    EXPECT_EQ(parts.hint, "Hint");
}

TEST(LanguageText, LaysOutSortedLinesInColumns)
{
    // Format lines written with = come out ahead of window lines. The = becomes a padded bar, and
    // 50% is escaped.
    const QStringList laidOut = LayoutLanguageLines({
        WindowTextLine("frmB.lbl", "50%", ""),
        "\"Not connected\"=\"Not connected\"",
        WindowTextLine("frmA.btnUpdate", "Update", "Ask the server"),
        "\"X:%d Y:%d\"=\"X:%d Y:%d\"",
    });
    EXPECT_EQ(laidOut, QStringList({
                           "\"Not connected\"   | \"Not connected\"",
                           "\"X:%d Y:%d\"       | \"X:%d Y:%d\"",
                           "frmA.btnUpdate   |\"Update\"   | \"Ask the server\"",
                           "frmB.lbl         |\"50%25\"    | \"\"",
                       }));
}
