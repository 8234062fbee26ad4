#include "framework/AppIni.h"
#include "framework/DateText.h"
#include "framework/FormatText.h"
#include "framework/ProcessFormats.h"
#include "framework/ProgramPath.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"

#include <QLocale>
#include <gtest/gtest.h>

// LANG=de_DE.UTF-8 makes Qt's default locale German (the C library's locales need not be
// installed for that): numbers "1,5" and "1.234.567", dates "3.12.26".
TEST(ProcessFormats, TextsReadTheSameUnderAGermanLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().toString(1.5), "1,5");

    SetProcessFormats();
    EXPECT_EQ(QLocale().toString(1.5), "1.5");
    EXPECT_EQ(QLocale().toString(1234567), "1234567");
    EXPECT_EQ(QLocale().toDouble("2.75"), 2.75);
    EXPECT_EQ(ProcessDateText(QDate(2026, 12, 3)), "03/12/2026");
    EXPECT_EQ(ProcessTimeText(QTime(5, 9, 8)), "05:09:08");
    EXPECT_EQ(FormatText("%6.1f", {2.5}), "   2.5");
    EXPECT_EQ(DateTimeOrDash(QDateTime(QDate(2026, 12, 3), QTime(5, 9, 8))), "03/12/2026 05:09:08");

    TempProgram program;
    AppIni().WriteFloat("Test", "Value", 1.5);
    EXPECT_TRUE(ReadText(SettingsPath()).contains("Value=1.5"));
    EXPECT_EQ(AppIni().ReadFloat("Test", "Value", 0), 1.5);
    QLocale::setDefault(QLocale::c());
}
