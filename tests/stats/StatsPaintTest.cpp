// The statistics picture, pixel by pixel: bar tops at the rows their counts give, the chance
// line, hot and cold colours, the absence chart, labels present, the tip and the empty picture.
#include "core/AppState.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/win/Gdi.h"
#include "stats/CStatsUI.h"
#include "stats/StatsLayout.h"
#include "tests/support/FreshAppState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct CRgb {
    int r, g, b;
    friend bool operator==(const CRgb&, const CRgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const CRgb& c)
{
    return out << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}

constexpr DWORD backgroundArgb = 0xFF16191E;
constexpr CRgb background{22, 25, 30};
constexpr CRgb red{255, 80, 80};
constexpr CRgb blue{84, 192, 192};
constexpr CRgb hot{255, 196, 64};
constexpr CRgb cold{120, 128, 144};
constexpr CRgb chance{240, 240, 240};
constexpr CRgb longest{200, 200, 200};
constexpr CRgb tipBox{255, 255, 255};

// Newest first: red 1 three times (hot over five draws), red 2 twice, red 7 in the second and
// third newest, blue 1 three times (hot).
const std::vector<DrawRecord> fiveDraws{
    {105, 1, 2, 3, 4, 5, 6, 1},      {104, 1, 7, 8, 9, 10, 11, 2},    {103, 2, 7, 12, 13, 14, 15, 1},
    {102, 1, 16, 17, 18, 19, 20, 3}, {101, 3, 21, 22, 23, 24, 25, 1},
};

class StatsPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.AddFont(0, L"WenQuanYi Micro Hei", 12, false);
        manager.AddFont(2, L"WenQuanYi Micro Hei", 9, false);
        stats = std::make_unique<CStatsUI>();
        stats->SetManager(&manager, nullptr);
        stats->SetBkColor(backgroundArgb);
        stats->SetPos({0, 0, statsLayout::pictureWidth, statsLayout::pictureHeight});
        targetDC = CreateCompatibleDC(nullptr);
        target = CreateCompatibleBitmap(targetDC, statsLayout::pictureWidth, statsLayout::pictureHeight);
        SelectObject(targetDC, target);
    }
    void TearDown() override
    {
        DeleteDC(targetDC);
        DeleteObject(target);
    }

    void Paint() { stats->DoPaint(targetDC, stats->GetPos()); }
    CRgb Pixel(int x, int y) const
    {
        const COLORREF c = GetPixel(targetDC, x, y);
        return {GetRValue(c), GetGValue(c), GetBValue(c)};
    }
    int CountOf(RECT rc, CRgb colour) const
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += Pixel(x, y) == colour;
        return n;
    }
    int NotBackground(RECT rc) const
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += !(Pixel(x, y) == background);
        return n;
    }
    static RECT Rect(const CPixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

    CFreshAppState freshState;
    CPaintManagerUI manager;
    std::unique_ptr<CStatsUI> stats;
    HDC targetDC = nullptr;
    HBITMAP target = nullptr;
};

// Red v's bar spans x = 44 + 13(v-1) + 2 to + 10; blue v's from 493 + 13(v-1) + 2. Over five
// draws the frequency axis ends at 3 (the largest count), so a count c tops at row
// 184 - round(c * 160 / 3): 3 at 24, 2 at 77, 1 at 131.
// The sample history's mark stands over the frequency chart, with its text; real draws have none.
TEST_F(StatsPaint, TheSampleHistoryIsMarkedOverTheFigures)
{
    constexpr CRgb mark{210, 120, 30};
    const RECT box = Rect(statsLayout::sampleMarkRect);
    AppState.draws = fiveDraws;
    AppState.sampleDraws = true;
    Paint();
    EXPECT_EQ(Pixel(box.left, box.top), mark);
    EXPECT_EQ(Pixel(box.right - 1, box.bottom - 1), mark);
    EXPECT_GT((box.right - box.left) * (box.bottom - box.top) - CountOf(box, mark), 40) << "its text";
    AppState.sampleDraws = false;
    Paint();
    EXPECT_EQ(CountOf(box, mark), 0);
}

TEST_F(StatsPaint, BarsTopAtTheRowTheirCountGives)
{
    AppState.draws = fiveDraws;
    Paint();
    const int red2 = 44 + 13 + 6, red7 = 44 + 13 * 6 + 6, red16 = 44 + 13 * 15 + 6, blue2 = 493 + 13 + 6;
    for (auto [x, topRow, colour] :
         {std::tuple{red2, 77, red}, {red7, 77, red}, {red16, 131, red}, {blue2, 131, blue}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Pixel(x, topRow), colour);
        EXPECT_EQ(Pixel(x, 183), colour) << "the bar reaches the axis";
        EXPECT_NE(Pixel(x, topRow - 1), colour) << "and no higher";
    }
    EXPECT_EQ(Pixel(44 + 13 * 32 + 6, 183), background) << "red 33 never came up: no bar";
    EXPECT_EQ(Pixel(red2 - 5, 100), background) << "between two bars";
}

// Chance gives a red 5 * 6/33 = 0.91 times in five draws: row 184 - round(0.91 * 160 / 3) = 136;
// a blue 5/16 = 0.31 times: row 167. Each line runs across its own bars, over them.
TEST_F(StatsPaint, ChanceLinesCrossTheBarsAtTheirRows)
{
    AppState.draws = fiveDraws;
    Paint();
    for (int x : {44, 44 + 13 + 6, 44 + 13 * 32 + 12}) {
        EXPECT_EQ(Pixel(x, 136), chance) << x;
        EXPECT_NE(Pixel(x, 135), chance) << x;
        EXPECT_NE(Pixel(x, 137), chance) << x;
    }
    EXPECT_EQ(Pixel(493 + 6, 167), chance);
    EXPECT_NE(Pixel(493 + 6, 136), chance) << "the red line stops before the blues";
    EXPECT_NE(Pixel(44 + 6, 167), chance) << "the blue line stays over the blues";
}

TEST_F(StatsPaint, HotBarsAndMarksInTheirOwnColour)
{
    AppState.draws = fiveDraws; // red 1 and blue 1 above what chance gives (more than 2 and 1)
    Paint();
    EXPECT_EQ(Pixel(44 + 6, 24), hot);
    EXPECT_EQ(Pixel(44 + 6, 183), hot);
    EXPECT_EQ(Pixel(493 + 6, 100), hot);
    EXPECT_EQ(Pixel(44 + 6, 187), hot) << "the mark under the axis";
    EXPECT_EQ(Pixel(44 + 13 + 6, 187), background) << "red 2 is usual: no mark";
}

TEST_F(StatsPaint, ColdNumbersAreMarkedEvenWithoutABar)
{
    // 50 draws without red 2: far below chance's 9.1 (cold under 5).
    for (int k = 0; k < 50; ++k) {
        DrawRecord d{k, 1, 0, 0, 0, 0, 0, k % 16 + 1};
        for (int i = 0; i < 5; ++i)
            d[2 + i] = 3 + (5 * k + i) % 31;
        AppState.draws.push_back(d);
    }
    Paint();
    const int red2 = 44 + 13 + 6;
    EXPECT_EQ(Pixel(red2, 183), background) << "no bar for a count of 0";
    EXPECT_EQ(Pixel(red2, 187), cold);
}

// Over five draws the longest absence is 5 (red 33), so the absence axis ends at 5 and a value
// a tops at row 350 - round(a * 118 / 5). Red 7: away 1 draw (row 326), longest 2 (row 303).
TEST_F(StatsPaint, AbsenceBarsAndTheLongestAbsence)
{
    AppState.draws = fiveDraws;
    Paint();
    const int red7 = 44 + 13 * 6 + 6;
    EXPECT_EQ(Pixel(red7, 326), red);
    EXPECT_NE(Pixel(red7, 325), red);
    EXPECT_EQ(Pixel(red7, 303), longest);
    EXPECT_EQ(Pixel(44 + 13 * 32 + 6, 233), red) << "red 33, away all five draws, fills the chart...";
    EXPECT_EQ(Pixel(44 + 13 * 32 + 6, 232), longest) << "...up to its longest absence, the same five";
    EXPECT_EQ(Pixel(44 + 6, 349), background) << "red 1 came up in the newest draw: no bar";
}

TEST_F(StatsPaint, NumbersScaleAndLinesAreWritten)
{
    AppState.draws = fiveDraws;
    Paint();
    using namespace statsLayout;
    for (int v : {1, 10, 33})
        EXPECT_GT(NotBackground(Rect(labelOf(frequencyChart, true, v))), 5) << "red label " << v;
    for (int v : {1, 16})
        EXPECT_GT(NotBackground(Rect(labelOf(absenceChart, false, v))), 5) << "blue label " << v;
    // The scale's numbers 0 to 3 right of x 36, centred on their rows.
    for (int row : {184, 131, 77, 24})
        EXPECT_GT(NotBackground({20, row - 7, 36, row + 7}), 5) << "scale at " << row;
    for (const CPixelRect& r : {hotLine, coldLine, chanceLine, frequencyChart.title, absenceChart.title})
        EXPECT_GT(NotBackground(Rect(r)), 50);
    EXPECT_EQ(NotBackground({712, 0, 720, 440}), 0) << "nothing beyond the charts' right edge";
}

TEST_F(StatsPaint, TipWithTheFiguresOverABar)
{
    AppState.draws = fiveDraws;
    stats->SetMousePoint({44 + 13 * 6 + 6, 150}); // red 7
    Paint();
    EXPECT_EQ(Pixel(44 + 13 * 6 + 6 + 12, 166), tipBox);
    EXPECT_EQ(Pixel(44 + 13 * 6 + 6 + 12 + 299, 166 + 19), tipBox);
    EXPECT_GT(NotBackground({134, 166, 434, 186}) - CountOf({134, 166, 434, 186}, tipBox), 30) << "its text";

    stats->SetMousePoint({20, 150}); // left of the bars
    Paint();
    EXPECT_EQ(CountOf({0, 0, 720, 440}, tipBox), 0);
}

TEST_F(StatsPaint, WithoutDrawsItSaysSo)
{
    Paint();
    EXPECT_GT(NotBackground(Rect(statsLayout::noDataRect)), 50);
    EXPECT_EQ(NotBackground({0, 0, 720, 170}), 0) << "no chart";
    EXPECT_EQ(NotBackground({0, 230, 720, 440}), 0);
}

TEST_F(StatsPaint, AWindowOfThreeCoversTheThreeNewestDraws)
{
    AppState.draws = fiveDraws;
    stats->SetDrawWindow(3);
    EXPECT_EQ(stats->Figures().drawsUsed, 3);
    Paint();
    // Red 16 and 21 came up only in the two oldest draws: no bars now.
    EXPECT_EQ(Pixel(44 + 13 * 15 + 6, 183), background);
    EXPECT_EQ(Pixel(44 + 13 * 20 + 6, 183), background);
}

TEST_F(StatsPaint, CopiesOnlyIntoTheControlsRectangle)
{
    AppState.draws = fiveDraws;
    DeleteDC(targetDC);
    DeleteObject(target);
    targetDC = CreateCompatibleDC(nullptr);
    target = CreateCompatibleBitmap(targetDC, 760, 480);
    SelectObject(targetDC, target);
    stats->SetPos({20, 30, 740, 470});
    Paint();
    EXPECT_EQ(Pixel(20 + 44 + 13 + 6, 30 + 77), red) << "red 2's top, moved with the control";
    EXPECT_EQ(Pixel(10, 10), (CRgb{0, 0, 0})) << "outside the control: untouched";
}

} // namespace
