#include "canvas/PredictionHistoryText.h"

#include "core/AppState.h"
#include "tests/support/FreshAppState.h"

#include <gtest/gtest.h>

namespace {

// The record's order is day, issue, six reds, blue, which is why the window test reads the issue
// as element 1. None of the expected values depends on the default day.
PredictionRecord prediction(int issue, std::array<int, 6> reds, int blue, int day = 20140720)
{
    return {day, issue, reds[0], reds[1], reds[2], reds[3], reds[4], reds[5], blue};
}

// The code is red hits × 10 + blue hit, or -1 when no draw has the prediction's issue. A count of
// zero shows as empty text, so codes 0 and -1 look the same in the columns.
struct CHitCase {
    const char* name;
    DrawRecord draw;
    std::int32_t code;
    const wchar_t* redColumn;
    const wchar_t* blueColumn;
};

// The prediction 02 05 11 17 23 31 + 09 for issue 14082 against different draws of that issue.
const CHitCase hitCases[] = {
    {"ThreeRedsAndBlue", {14082, 5, 8, 11, 23, 27, 33, 9}, 31, L"3", L"1"},
    {"NoHit", {14082, 1, 3, 4, 6, 7, 8, 10}, 0, L"", L""},
    {"OneRedNoBlue", {14082, 1, 3, 4, 6, 7, 31, 10}, 10, L"1", L""},
    {"BlueOnly", {14082, 1, 3, 4, 6, 7, 8, 9}, 1, L"", L"1"},
    {"AllSixAndBlue", {14082, 31, 2, 5, 23, 11, 17, 9}, 61, L"6", L"1"},
    {"OtherIssue", {14081, 2, 5, 11, 17, 23, 31, 9}, -1, L"", L""},
};

TEST(CountHits, CountsRedHitsTimesTenPlusTheBlueHit)
{
    // For ThreeRedsAndBlue, 5, 11 and 23 match and so does blue 9: 3 × 10 + 1 = 31. AllSixAndBlue
    // lists the reds in another order, so hits must be found by value, not by position.
    const auto p = prediction(14082, {2, 5, 11, 17, 23, 31}, 9);
    for (const auto& c : hitCases) {
        SCOPED_TRACE(c.name);
        const std::int32_t code = CountHits(p, {c.draw});
        EXPECT_EQ(code, c.code);
        const auto cells = predictionLineTexts({0, p}, code);
        EXPECT_EQ(cells[4], c.redColumn);
        EXPECT_EQ(cells[5], c.blueColumn);
    }
}

// Records that break the rules (as a hostile feed or a damaged list would give) never score
// more than 6 and 1: each red of the draw counts once, and missing balls (0) match nothing.
TEST(CountHits, NeverMoreThanSixAndOne)
{
    struct Case {
        const char* name;
        PredictionRecord prediction;
        DrawRecord draw;
        std::int32_t code;
    };
    const Case cases[] = {
        {"empty balls on both sides", prediction(14082, {0, 0, 0, 0, 0, 0}, 0), {14082, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"a repeated red", prediction(14082, {7, 7, 7, 7, 7, 7}, 3), {14082, 7, 1, 2, 4, 5, 6, 3}, 11},
        {"a draw repeating a red", prediction(14082, {7, 8, 9, 10, 11, 12}, 3), {14082, 7, 7, 7, 7, 7, 7, 3}, 11},
        {"out of range", prediction(14082, {34, 35, 36, 37, 38, 39}, 17), {14082, 34, 35, 36, 37, 38, 39, 17}, 0},
        {"a real full hit", prediction(14082, {1, 2, 3, 4, 5, 6}, 16), {14082, 6, 5, 4, 3, 2, 1, 16}, 61},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountHits(c.prediction, {c.draw}), c.code) << c.name;
}

TEST(CountHits, UnknownDrawGivesMinusOne)
{
    const auto p = prediction(14083, {2, 5, 11, 17, 23, 31}, 9);
    EXPECT_EQ(CountHits(p, {}), -1);
    // Both draws hold the predicted numbers and would score 61 if the issue were ignored.
    EXPECT_EQ(CountHits(p, {{14082, 2, 5, 11, 17, 23, 31, 9}, {14081, 2, 5, 11, 17, 23, 31, 9}}), -1);
}

TEST(CountHits, TakesTheNewestDrawOfTheIssueAndReadsAppState)
{
    const CFreshAppState fresh;
    // Two draws share the issue: the first scores 31, the second would score 61. The front of the
    // list counts as the newest.
    AppState.draws = {{14082, 2, 5, 11, 1, 3, 4, 9}, {14082, 2, 5, 11, 17, 23, 31, 9}};
    EXPECT_EQ(CountHits(prediction(14082, {2, 5, 11, 17, 23, 31}, 9)), 31);
}

TEST(PredictionLine, FormatsPositionIssueAndNumbers)
{
    const auto cells = predictionLineTexts({24, prediction(14082, {2, 5, 11, 17, 23, 31}, 9)}, -1);
    const std::array<std::wstring, 6> expected{L"25", L"14082", L"02 05 11 17 23 31", L"09", L"", L""};
    EXPECT_EQ(cells, expected);
}

// The mark of a prediction not yet uploaded follows its position and leaves every other cell
// as it was: the hits of a known draw included.
TEST(PredictionLine, TheUnsentMarkFollowsThePositionAndCoversNothing)
{
    const auto p = prediction(14082, {3, 11, 19, 1, 2, 4}, 7);
    const std::array<std::wstring, 6> plain = predictionLineTexts({1233, p}, 31);
    std::array<std::wstring, 6> marked = plain;
    markUnsent(marked);
    EXPECT_EQ(marked[0], L"1234 未上传");
    for (int c = 1; c < 6; ++c)
        EXPECT_EQ(marked[c], plain[c]) << c;
    EXPECT_EQ(marked[5], L"1");
}

// While the draws are behind the calendar the issue of a prediction after the newest draw is
// a guess: its line names the day of the draw it is for. Issues up to the newest stay.
TEST(PredictionLine, AGuessedIssueIsNamedByTheDayOfItsDraw)
{
    const CDatedDraw newest{26096, 20260820};
    const std::pair<int, const wchar_t*> cases[] = {
        {26146, L"2026-12-15"}, {26097, L"2026-08-23"}, {27002, L"2027-01-05"}, {26096, L"26096"}, {26090, L"26090"}};
    for (const auto& [issue, text] : cases)
        EXPECT_EQ(predictionLineTexts({0, prediction(issue, {2, 5, 11, 17, 23, 31}, 9)}, -1, &newest)[1], text);
}

TEST(HistoryWindow, ClampsAWindowThatBreaksItsInvariant)
{
    // A window runs from first up to but not including end, and spans ten lines at most. With {5,
    // 30, 25}, end drops to 25 and first then rises to 15.
    struct CCase {
        std::int32_t first, end;
        std::size_t count;
        int wantFirst, wantEnd;
    };
    const CCase cases[] = {
        {15, 25, 25, 15, 25}, // as the feed leaves it
        {0, 7, 7, 0, 7},      {0, 0, 0, 0, 0},
        {3, 3, 5, 3, 3},      {0, 12, 20, 2, 12}, // longer than ten: the newest ten
        {5, 30, 25, 15, 25},                      // past the end of the list
        {-4, 2, 5, 0, 2},     {4, 2, 5, 2, 2},    // first after end
        {-20, -10, 5, 0, 0},  {INT32_MAX, INT32_MAX, 3, 3, 3},
    };
    for (const auto& c : cases) {
        const auto w = clampHistoryWindow(c.first, c.end, c.count);
        EXPECT_EQ(w.first, c.wantFirst) << c.first << ' ' << c.end << ' ' << c.count;
        EXPECT_EQ(w.end, c.wantEnd) << c.first << ' ' << c.end << ' ' << c.count;
    }
}

TEST(HistoryWindow, ReadsTheWindowNewestFirst)
{
    const CFreshAppState fresh;
    // Predictions are stored oldest first, so index 24 with issue 14024 is the newest and must
    // come out at the front.
    for (int i = 0; i < 25; ++i)
        AppState.predictions.push_back(prediction(14000 + i, {1, 2, 3, 4, 5, 6}, 7));
    AppState.historyFirst = 15;
    AppState.historyEnd = 25;
    const auto lines = readHistoryWindow();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front().index, 24);
    EXPECT_EQ(lines.front().prediction[1], 14024);
    EXPECT_EQ(predictionLineTexts(lines.front(), -1)[0], L"25");
    EXPECT_EQ(lines.back().index, 15);
    EXPECT_EQ(predictionLineTexts(lines.back(), -1)[0], L"16");

    // Equal bounds mean an empty window, even though the list still holds 25 predictions.
    AppState.historyFirst = AppState.historyEnd = 0;
    EXPECT_TRUE(readHistoryWindow().empty());
}

TEST(HistoryWindow, CaptionsInColumnOrder)
{
    const std::array<std::wstring, 6> expected{L"序号", L"预测期号", L"红球",
                                               L"蓝球", L"红球命中", L"蓝球命中"};
    EXPECT_EQ(predictionHistoryCaptions(), expected);
}

} // namespace
