#include "canvas/TrendChartGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(TrendChart, MapsDrawsToRowsNewestAtTheBottom)
{
    EXPECT_EQ(chartRowOfDraw(0), 59);
    EXPECT_EQ(chartRowOfDraw(59), 0);
    EXPECT_EQ(drawIndexOfRow(59), 0);
    EXPECT_EQ(drawIndexOfRow(40), 19);
}

TEST(TrendChart, MapsNumbersToColumnsRedsThenBlues)
{
    EXPECT_EQ(columnOfRed(1), 0);
    EXPECT_EQ(columnOfRed(33), 32);
    EXPECT_EQ(columnOfBlue(1), 33);
    EXPECT_EQ(columnOfBlue(7), 39);
    EXPECT_EQ(columnOfBlue(16), 48);
}

TEST(TrendChart, FillsACellFromOnePixelInsideItsGridLines)
{
    // Issue 14022 as the newest draw: red 3 fills x 15..21, y 414..420; blue 7 starts at x 274.
    EXPECT_EQ(cellFillRect(0, columnOfRed(3)), (CPixelRect{15, 414, 22, 421}));
    EXPECT_EQ(cellFillRect(0, columnOfBlue(7)), (CPixelRect{274, 414, 281, 421}));
    EXPECT_EQ(cellFillRect(59, columnOfRed(1)), (CPixelRect{1, 1, 8, 8}));
    // A number outside its range lands where the formula puts it.
    EXPECT_EQ(cellFillRect(0, columnOfRed(0)).left, -6);
    EXPECT_EQ(cellFillRect(0, columnOfBlue(17)).left, 344);
    // Numbers at the ends of int stay far outside, on their own side, without overflow.
    EXPECT_GE(cellFillRect(0, columnOfRed(INT32_MAX)).left, 1 << 20);
    EXPECT_GE(cellFillRect(0, columnOfBlue(INT32_MAX)).left, 1 << 20);
    EXPECT_LE(cellFillRect(0, columnOfRed(INT32_MIN)).right, -(1 << 20));
}

TEST(TrendChart, StrongLinesAtTheEdgesAndGroupBorders)
{
    for (int j = 0; j <= 49; ++j)
        EXPECT_EQ(isStrongVertical(j), j == 0 || j == 11 || j == 22 || j == 33 || j == 41 || j == 49) << j;
    for (int i = 0; i <= 60; ++i)
        EXPECT_EQ(isStrongHorizontal(i), i == 0 || i == 60) << i;
}

TEST(TrendChart, PlacesTheTipBoxByTheFourRules)
{
    struct CCase {
        int x, y;
        CPixelRect box;
    };
    const CCase cases[] = {
        {276, 415, {220, 399, 276, 415}}, // above and left of the pointer
        {17, 415, {17, 399, 73, 415}},    // would start left of the chart: at the pointer's x
        {100, 5, {44, 5, 100, 21}},       // would start above the chart: at the pointer's y
        {10, 3, {22, 15, 78, 31}},        // both: below and right, 12 pixels off
        {56, 16, {0, 0, 56, 16}},         // exactly fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(tipBoxAt(c.x, c.y), c.box) << c.x << ',' << c.y;
}

TEST(TrendChart, TipOnlyOverADrawnNumberOfAShownDraw)
{
    std::vector<DrawRecord> draws(60, DrawRecord{14000, 20, 21, 22, 23, 24, 25, 16});
    draws[0] = {14022, 3, 11, 19, 24, 30, 32, 7};
    draws[59] = {13099, 2, 15, 16, 17, 18, 19, 1};

    struct CCase {
        int x, y;
        const wchar_t* text; // null: no tip
        CPixelRect box;
    };
    const CCase cases[] = {
        {17, 415, L"14022, 3", {17, 399, 73, 415}},
        {276, 415, L"14022, 7", {220, 399, 276, 415}},
        {234, 415, nullptr, {}}, // blue 1 not drawn
        {24, 415, nullptr, {}},  // red 4 not drawn
        {100, 5, L"13099, 15", {44, 5, 100, 21}},
        {10, 3, L"13099, 2", {22, 15, 78, 31}},
        {17, 420, nullptr, {}},  // the bottom grid line: no row
        {343, 5, nullptr, {}},   // the right grid line: n = 50
        {344, 415, nullptr, {}}, // outside the chart
        {17, 421, nullptr, {}},
        {-1, 415, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const auto tip = cellTipAt(draws, c.x, c.y);
        ASSERT_EQ(tip.has_value(), c.text != nullptr);
        if (tip) {
            EXPECT_EQ(tip->text, c.text);
            EXPECT_EQ(tip->box, c.box);
        }
    }
}

TEST(TrendChart, TipOnlyInTheRowsThatHoldDraws)
{
    const std::vector<DrawRecord> draws(20, DrawRecord{14010, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_TRUE(cellTipAt(draws, 3, 280).has_value());  // row 40, the oldest of the 20
    EXPECT_FALSE(cellTipAt(draws, 3, 279).has_value()); // row 39: empty
    EXPECT_FALSE(cellTipAt({}, 3, 415).has_value());
}

TEST(TrendChart, CrosshairInsideTheChartAndOnItsFarEdges)
{
    EXPECT_TRUE(crosshairShown(0, 0));
    EXPECT_TRUE(crosshairShown(343, 420));
    EXPECT_FALSE(crosshairShown(344, 10));
    EXPECT_FALSE(crosshairShown(10, 421));
    EXPECT_FALSE(crosshairShown(-1, 10));
    EXPECT_FALSE(crosshairShown(10, -1));
}

} // namespace
