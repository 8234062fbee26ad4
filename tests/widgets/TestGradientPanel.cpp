/*
 * Tests the caption bar. After Loaded it sits at the parent's top edge, 18 pixels high and as wide
 * as the parent, or goes first in a layout. The tests also check that it paints a top-to-bottom
 * gradient that does not change across the width, and that the caption starts at (9, 2).
 */
#include "widgets/uGradientPanel.h"

#include <QFontDatabase>
#include <QImage>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Compares red, green and blue only, each within tolerance; (250, 251, 255) is near white with the
// default of 4.
bool Near(const QColor& a, const QColor& b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(GradientPanel, SitsAtTheTopEighteenHigh)
{
    QWidget parent;
    parent.resize(200, 100);
    auto* bar = new TGradientPanel(QStringLiteral("Monitor"), &parent);
    bar->setObjectName(QStringLiteral("pnMonitor"));
    bar->setGeometry(10, 40, 50, 30);
    parent.show();
    // Loaded moves the bar from the geometry set above to the top edge. The later resize shows
    // that it follows the parent's width.
    bar->Loaded();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 200, 18));
    parent.resize(300, 100);
    EXPECT_EQ(bar->width(), 300);
    EXPECT_EQ(bar->accessibleDescription(), "pnMonitor");

    // In a layout it goes first.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(new QWidget(&host));
    auto* second = new TGradientPanel(QStringLiteral("Events"), &host);
    layout->addWidget(second);
    second->Loaded();
    EXPECT_EQ(layout->indexOf(second), 0);
    EXPECT_EQ(second->maximumHeight(), 18);
    EXPECT_EQ(second->minimumHeight(), 18);
}

TEST(GradientPanel, PaintsTheGradientAndTheCaptionOffset)
{
    QWidget parent;
    parent.resize(200, 50);
    TGradientPanel bar(QString(), &parent);
    QFont font = bar.font();
    font.setPointSize(8);
    bar.setFont(font);
    bar.Loaded();
    // With an 8-point font the caption starts 9 pixels in and 2 down.
    EXPECT_EQ(bar.CaptionPos(), QPoint(9, 2));

    // Empty caption: only the gradient, white at the top to 192 grey at the bottom.
    QImage empty = bar.grab().toImage();
    EXPECT_TRUE(Near(empty.pixelColor(1, 0), QColor(255, 255, 255)));
    EXPECT_TRUE(Near(empty.pixelColor(150, 17), QColor(192, 192, 192), 8));
    // Every seventh pixel column is compared with column 1 at each row, so any change from left to
    // right fails.
    for (int x = 1; x < 200; x += 7) {
        for (int y = 0; y < 18; ++y)
            ASSERT_EQ(empty.pixelColor(x, y), empty.pixelColor(1, y)) << x << "," << y;
    }

    bar.SetCaption(QStringLiteral("Terminal Rx"));
    // Without fonts no text is drawn, and the ink search below would find nothing.
    if (QFontDatabase::families().isEmpty())
        GTEST_SKIP() << "no fonts";
    const QImage img = bar.grab().toImage();
    // topInk starts at 99, below any row of the 18-high bar, so the first inked pixel sets it.
    int firstInk = -1, topInk = 99;
    for (int x = 0; x < 200; ++x) {
        for (int y = 0; y < 18; ++y) {
            // Ink is any pixel that differs from the captionless image at the same place.
            if (img.pixelColor(x, y) != empty.pixelColor(x, y)) {
                if (firstInk < 0)
                    firstInk = x;
                topInk = std::min(topInk, y);
            }
        }
    }
    ASSERT_GE(firstInk, 0);
    EXPECT_NEAR(firstInk, 9, 1); // the glyph's edge may shade the pixel before it
    // No ink appears above row 2, the caption's top offset.
    EXPECT_GE(topInk, 2);
}

} // namespace
