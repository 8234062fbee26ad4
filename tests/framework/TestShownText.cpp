#include "framework/ShownText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, ControlCharactersAreEscapedAndTheRestKept)
{
    struct Case
    {
        QString text;
        QString shown;
        bool control;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("HWID 2907-A1 \u00E9\u20AC"), QStringLiteral("HWID 2907-A1 \u00E9\u20AC"), false},
        {QStringLiteral("a\tb\r\nc"), QStringLiteral("a\\tb\\r\\nc"), true},
        {QStringLiteral("\x1B[2J\x1B]0;title\x07"), QStringLiteral("\\x1B[2J\\x1B]0;title\\x07"), true},
        {QString(QChar(0)) + QStringLiteral("x\x7F"), QStringLiteral("\\x00x\\x7F"), true},
        {QStringLiteral("next\u0085line\u009B"), QStringLiteral("next\\u0085line\\u009B"), true},
        {QString(), QString(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownText(c.text), c.shown) << c.shown.toStdString();
        EXPECT_EQ(HasControlChars(c.text), c.control) << c.shown.toStdString();
    }
}

TEST(ShownText, LongTextIsCutAndSaysHowMuchWasLeft)
{
    const QString body = QString(15 * 1024 * 1024, QLatin1Char('x'));
    EXPECT_EQ(ShownText(body, kMaxShownMessage),
              QString(kMaxShownMessage, QLatin1Char('x')) +
                  QStringLiteral(" ... (%1 more characters)").arg(body.size() - kMaxShownMessage));
    EXPECT_EQ(ShownText(QStringLiteral("short"), kMaxShownMessage), QStringLiteral("short"));
    // The cut counts characters of the text, not of their escapes.
    EXPECT_EQ(ShownText(QStringLiteral("\t\t\t"), 2), QStringLiteral("\\t\\t ... (1 more characters)"));
}

} // namespace
