/*
 * Tests FormatText, which fills a printf-like format from typed arguments. The conversions the
 * program uses must give the expected text, every mismatch between a conversion and its argument
 * must throw KvError instead of printing anything, and a width of up to 1000 is accepted.
 */
#include "framework/FormatText.h"
#include "framework/KvError.h"

#include <gtest/gtest.h>

namespace {

struct GoodCase
{
    const char* format;
    std::vector<TFormatArg> args;
    const char* expected;
};

struct BadCase
{
    const char* what;
    const char* format;
    std::vector<TFormatArg> args;
};

} // namespace

TEST(FormatText, FormatsWhatTheProgramUses)
{
    // Unlike C printf, %f without a precision gives two decimals and %x is upper case. A negative
    // integer under %x or %u shows its two's-complement bits at the argument's own width, and %1:s
    // picks an argument by index, with a later %s taking the one after it.
    const std::vector<GoodCase> cases = {
        {"Connected to Com%d at %d bd", {3, 115200}, "Connected to Com3 at 115200 bd"},
        {"Not connected", {}, "Not connected"},
        {"X:%d Y:%d", {-5, 0}, "X:-5 Y:0"},
        {"%s %6.1f | %s", {QStringLiteral("-"), 12.5, QStringLiteral("x")}, "-   12.5 | x"},
        {"%6.1f", {-1234.56}, "-1234.6"},
        {"%f", {1.0}, "1.00"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {int64_t(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%5d|%-5d|%05d|%.3d", {42, 42, -42, 7}, "   42|42   |-0042|007"},
        {"%-4s|%4s|%.2s", {"ab", "ab", "abc"}, "ab  |  ab|ab"},
        {"50%% done", {}, "50% done"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {" (V %s)", {"1.1.2"}, " (V 1.1.2)"},
        {"%s", {QString::fromUtf8("Grüße")}, "Grüße"},
    };
    for (const GoodCase& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(FormatText, RefusesEveryMismatchInsteadOfReadingAWrongArgument)
{
    // Besides type mismatches, the refused cases include unused arguments, %n, %p, %e, widths
    // taken from the arguments, and flags such as +.
    const std::vector<BadCase> cases = {
        {"text for a number", "%d", {"x"}},
        {"number for a text", "%s", {3}},
        {"integer for a float", "%f", {3}},
        {"float for an integer", "%d", {2.5}},
        {"a conversion too many", "%d %d", {1}},
        {"no argument at all", "Com%d", {}},
        {"an argument no conversion uses", "Not connected", {3}},
        {"the write conversion", "%n", {1}},
        {"a pointer", "%p", {1}},
        {"exponent form", "%e", {1.0}},
        {"width from the arguments", "%*d", {5, 1}},
        {"absurd width", "%999999999d", {1}},
        {"absurd precision", "%.100000f", {1.0}},
        {"index beyond the arguments", "%5:d", {1}},
        {"a lone percent at the end", "100%", {}},
        {"a flag C knows and this does not", "%+d", {1}},
    };
    for (const BadCase& c : cases)
        EXPECT_THROW(FormatText(QString::fromUtf8(c.format), c.args), KvError) << c.what;
}

TEST(FormatText, WidthsUpToTheLimitStillWork)
{
    // 1000 is the largest accepted width; 1001 already throws.
    EXPECT_EQ(FormatText(QStringLiteral("%1000d"), {1}).size(), 1000);
    EXPECT_THROW(FormatText(QStringLiteral("%1001d"), {1}), KvError);
}
