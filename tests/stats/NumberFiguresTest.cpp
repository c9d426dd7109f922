// The figures of the statistics window on small hand-made draw lists.
#include "stats/NumberFigures.h"
#include "stats/StatsText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Newest first.
const std::vector<DrawRecord> fiveDraws{
    {105, 1, 2, 3, 4, 5, 6, 1},      {104, 1, 7, 8, 9, 10, 11, 2},    {103, 2, 7, 12, 13, 14, 15, 1},
    {102, 1, 16, 17, 18, 19, 20, 3}, {101, 3, 21, 22, 23, 24, 25, 1},
};

// One expected row. The count and the longest absence are taken within the window asked for, but
// the absence runs back through all the draws loaded, so it can be larger than the longest
// absence.
struct CFigureCase {
    bool red;
    int number;
    int wanted;
    int count;
    int absence;
    int longest;
};

// Red 7 over five draws, traced: it is in the second and third newest, so its count is 2 and one
// draw has passed since. The gaps are 1 draw before it and 2 after it, which makes the longest 2.
const CFigureCase figureCases[] = {
    // red/blue, number, window asked | count, draws since last seen, longest absence
    {true, 1, 5, 3, 0, 1},
    {true, 2, 5, 2, 0, 2},
    {true, 3, 5, 2, 0, 3},
    {true, 7, 5, 2, 1, 2},
    {true, 16, 5, 1, 3, 3},
    {true, 21, 5, 1, 4, 4},
    {true, 33, 5, 0, 5, 5},
    {false, 1, 5, 3, 0, 1},
    {false, 2, 5, 1, 1, 3},
    {false, 3, 5, 1, 3, 3},
    {false, 16, 5, 0, 5, 5},
    // the newest three only: the oldest draws fall out of the window, not out of the absence
    {true, 1, 3, 2, 0, 1},
    {true, 21, 3, 0, 4, 3},
    {true, 3, 3, 1, 0, 2},
    {false, 3, 3, 0, 3, 3},
    // more asked than loaded: all five
    {true, 21, 100, 1, 4, 4},
};

TEST(NumberFigures, CountsAbsencesAndLongestAbsences)
{
    for (const CFigureCase& c : figureCases) {
        SCOPED_TRACE(testing::Message() << (c.red ? "red " : "blue ") << c.number << " over " << c.wanted);
        const CWindowFigures figures = windowFigures(fiveDraws, c.wanted);
        // Number n stands at index n - 1. Going through data() gives both branches the same
        // pointer type, whatever the two containers are.
        const CNumberFigures& f = (c.red ? figures.reds.data() : figures.blues.data())[c.number - 1];
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.absence, c.absence);
        EXPECT_EQ(f.longestAbsence, c.longest);
    }
}

// A blue away for 72 draws reads 72 at a window of 50; one never seen in the draws loaded reads
// "≥ N" with N their number.
TEST(NumberFigures, AbsenceLooksBeyondTheWindowAndANumberNeverSeenIsALowerBound)
{
    std::vector<DrawRecord> draws(80, DrawRecord{0, 1, 2, 3, 4, 5, 6, 1});
    // Index 0 is the newest draw, so 72 draws without blue 9 come before this one. It lies outside
    // the window of 50, which is why the count is 0 and the longest absence is the full 50.
    draws[72][record::drawBlue] = 9;
    const CWindowFigures figures = windowFigures(draws, 50);
    EXPECT_EQ(figures.blues[8].absence, 72);
    EXPECT_FALSE(figures.blues[8].neverSeen);
    EXPECT_EQ(figures.blues[8].longestAbsence, 50);
    EXPECT_EQ(figures.blues[8].count, 0);
    EXPECT_TRUE(figures.blues[15].neverSeen);
    EXPECT_EQ(figures.blues[15].absence, 80);
    EXPECT_EQ(figures.reds[32].absence, 80);
    EXPECT_EQ(statsText::tip(figures, false, 9), L"蓝 09：50 期出现 0 次（机会 3.1），遗漏 72，最长 50");
    EXPECT_EQ(statsText::tip(figures, false, 16), L"蓝 16：50 期出现 0 次（机会 3.1），遗漏 ≥ 80，最长 50");
}

TEST(NumberFigures, UsesNeverMoreDrawsThanLoaded)
{
    EXPECT_EQ(windowFigures(fiveDraws, 3).drawsUsed, 3);
    EXPECT_EQ(windowFigures(fiveDraws, 5).drawsUsed, 5);
    EXPECT_EQ(windowFigures(fiveDraws, 50).drawsUsed, 5);
    // A negative window is treated as no draws at all.
    EXPECT_EQ(windowFigures(fiveDraws, -1).drawsUsed, 0);
    const CWindowFigures none = windowFigures({}, 50);
    EXPECT_EQ(none.drawsUsed, 0);
    // With no draws a count of 0 must not read as cold.
    for (const CNumberFigures& f : none.reds)
        EXPECT_EQ(f.heat, EHeat::usual);
}

TEST(NumberFigures, CountsAreAlwaysWhatTheDrawsHold)
{
    int redTotal = 0, blueTotal = 0;
    const CWindowFigures figures = windowFigures(fiveDraws, 5);
    for (const CNumberFigures& f : figures.reds)
        redTotal += f.count;
    for (const CNumberFigures& f : figures.blues)
        blueTotal += f.count;
    // Five draws of six different reds each give 30, and one blue each gives 5.
    EXPECT_EQ(redTotal, 30);
    EXPECT_EQ(blueTotal, 5);
}

TEST(NumberFigures, NumbersOutOfRangeAndRepeatsAreLeftOut)
{
    // Reds 0, 34 and -3 and blue 17 are out of range, and the second 5 repeats the first. That
    // leaves one count each for reds 5 and 7, a total of 2.
    const std::vector<DrawRecord> odd{{1, 0, 34, 5, 5, -3, 7, 17}};
    const CWindowFigures figures = windowFigures(odd, 50);
    EXPECT_EQ(figures.reds[4].count, 1);
    EXPECT_EQ(figures.reds[6].count, 1);
    int total = 0;
    for (const CNumberFigures& f : figures.reds)
        total += f.count;
    EXPECT_EQ(total, 2);
    for (const CNumberFigures& f : figures.blues)
        EXPECT_EQ(f.count, 0);
}

TEST(NumberFigures, ChanceMeansAndTheCentralNinetyPercent)
{
    // The range depends only on how many draws are used, not on what they hold, so the test fills
    // them all with the same numbers.
    struct CRangeCase {
        int n;
        double redMean, blueMean;
        int redLow, redHigh, blueLow, blueHigh; // 5th and 95th percentiles, worked out exactly
    };
    // The row of 5 draws can be followed by hand: a red comes up with chance 6/33, so at most 0, 1
    // or 2 times has a probability of about 0.37, 0.77 and 0.955. The 5% point is reached at 0 and
    // the 95% point at 2.
    const CRangeCase cases[] = {
        {30, 30 * 6.0 / 33, 30 / 16.0, 2, 9, 0, 4},
        {50, 50 * 6.0 / 33, 50 / 16.0, 5, 14, 1, 6},
        {100, 100 * 6.0 / 33, 100 / 16.0, 12, 25, 3, 10},
        {5, 5 * 6.0 / 33, 5 / 16.0, 0, 2, 0, 1},
    };
    for (const CRangeCase& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<DrawRecord> draws(std::size_t(c.n), DrawRecord{1, 1, 2, 3, 4, 5, 6, 1});
        const CWindowFigures figures = windowFigures(draws, c.n);
        EXPECT_NEAR(figures.red.mean, c.redMean, 1e-9);
        EXPECT_NEAR(figures.blue.mean, c.blueMean, 1e-9);
        EXPECT_EQ(figures.red.low, c.redLow);
        EXPECT_EQ(figures.red.high, c.redHigh);
        EXPECT_EQ(figures.blue.low, c.blueLow);
        EXPECT_EQ(figures.blue.high, c.blueHigh);
    }
    EXPECT_NEAR(windowFigures(fiveDraws, 50).red.mean, 5 * 6.0 / 33, 1e-9) << "the draws used, not asked";
}

// 50 draws: red 1 in every one (hot), red 2 in none (cold), the other reds 8 or 9 times and the
// blues 3 or 4 times, all well inside what chance gives.
std::vector<DrawRecord> oneHotOneCold()
{
    std::vector<DrawRecord> draws;
    for (int k = 0; k < 50; ++k) {
        DrawRecord d{1000 + k, 1, 0, 0, 0, 0, 0, k % 16 + 1};
        // Takes the next five of reds 3 to 33 in turn, starting over after 33, so no draw holds a
        // red twice. The 250 places over 31 reds give eight each and two left over, which go to
        // reds 3 and 4.
        for (int i = 0; i < 5; ++i)
            d[2 + i] = 3 + (5 * k + i) % 31;
        draws.push_back(d);
    }
    return draws;
}

TEST(NumberFigures, HotAndColdAreTheCountsOutsideTheCentralNinetyPercent)
{
    const CWindowFigures figures = windowFigures(oneHotOneCold(), 50);
    for (const CNumberFigures& f : figures.reds) {
        const EHeat expected = f.number == 1 ? EHeat::hot : f.number == 2 ? EHeat::cold : EHeat::usual;
        EXPECT_EQ(f.heat, expected) << "red " << f.number << " count " << f.count;
    }
    for (const CNumberFigures& f : figures.blues)
        EXPECT_EQ(f.heat, EHeat::usual) << "blue " << f.number;
    // The range for 50 draws is 5 to 14 for reds and 1 to 6 for blues. Blues that came 3 or 4
    // times are inside it, so neither line names a blue.
    EXPECT_EQ(statsText::heatLine(figures, EHeat::hot),
              L"热号（次数高于纯机会 90% 区间：红 >14，蓝 >6）：红 01");
    EXPECT_EQ(statsText::heatLine(figures, EHeat::cold),
              L"冷号（次数低于纯机会 90% 区间：红 <5，蓝 <1）：红 02");
}

TEST(NumberFigures, BordersOfTheUsualRangeAreUsual)
{
    // Red 1 exactly 14 times and red 2 exactly 5 times in 50 draws: the range's own ends.
    std::vector<DrawRecord> draws = oneHotOneCold();
    // Draws 0 to 13 keep red 1, draws 14 to 18 get red 2 and the rest get 32 as a filler. Where 32
    // is already in the draw, the repeat is not counted; its figures are not checked here.
    for (int k = 0; k < 50; ++k) {
        draws[std::size_t(k)][1] = k < 14 ? 1 : 32;
        if (k >= 14 && k < 19)
            draws[std::size_t(k)][1] = 2;
    }
    const CWindowFigures figures = windowFigures(draws, 50);
    ASSERT_EQ(figures.reds[0].count, 14);
    ASSERT_EQ(figures.reds[1].count, 5);
    EXPECT_EQ(figures.reds[0].heat, EHeat::usual);
    EXPECT_EQ(figures.reds[1].heat, EHeat::usual);
}

TEST(StatsText, TipsAndTheDrawsUsed)
{
    const CWindowFigures figures = windowFigures(fiveDraws, 50);
    // The chance shown is the mean for the five draws used, not the 50 asked for: 5 * 6/33 = 0.91
    // for a red, and 5/16 = 0.31 for a blue below.
    EXPECT_EQ(statsText::tip(figures, true, 7), L"红 07：5 期出现 2 次（机会 0.9），遗漏 1，最长 2");
    EXPECT_EQ(statsText::tip(figures, false, 2), L"蓝 02：5 期出现 1 次（机会 0.3），遗漏 1，最长 3");
    EXPECT_EQ(statsText::tip(figures, false, 16), L"蓝 16：5 期出现 0 次（机会 0.3），遗漏 ≥ 5，最长 5");
    // There is no blue 17, so the tip is empty.
    EXPECT_EQ(statsText::tip(figures, false, 17), L"");
    EXPECT_EQ(statsText::usedDraws(50, 50), L"按最近 50 期统计");
    EXPECT_EQ(statsText::usedDraws(5, 50), L"只载入了 5 期，按这 5 期统计");
    EXPECT_EQ(statsText::usedDraws(0, 30), L"没有开奖数据");
    // Red 1 and blue 1 both came up three times, above the upper ends of 2 and 1.
    EXPECT_EQ(statsText::heatLine(figures, EHeat::hot),
              L"热号（次数高于纯机会 90% 区间：红 >2，蓝 >1）：红 01　蓝 01");
}

} // namespace
