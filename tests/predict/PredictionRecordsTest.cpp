#include "predict/PredictionRecords.h"

#include "core/AppState.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class PredictionRecords : public ::testing::Test {
protected:
    CFreshAppState fresh;
};

PredictionRecord numbered(std::int32_t n)
{
    return {20240101, n, 1, 2, 3, 4, 5, 6, 7};
}

struct CWindowCase {
    std::int32_t count, first, end;
    std::int32_t firstAfter, endAfter;
};

// The window slides with the append by one row; it never jumps to the end and never grows past
// ten rows.
const CWindowCase windowCases[] = {
    {10, 0, 10, 1, 11}, {4, 0, 4, 0, 5},  {15, 2, 12, 3, 13},
    {0, 0, 0, 0, 1},    {9, 0, 9, 0, 10}, {25, 15, 25, 16, 26},
};

TEST_F(PredictionRecords, AppendMovesTheHistoryWindow)
{
    for (const CWindowCase& c : windowCases) {
        SCOPED_TRACE(testing::Message() << "[" << c.first << ", " << c.end << ") over " << c.count);
        resetAppState();
        for (std::int32_t i = 0; i < c.count; ++i)
            AppState.predictions.push_back(numbered(i));
        AppState.historyFirst = c.first;
        AppState.historyEnd = c.end;
        std::vector<PredictionRecord> requestList{numbered(-1)};

        appendPrediction(numbered(c.count), requestList);

        EXPECT_EQ(AppState.historyFirst, c.firstAfter);
        EXPECT_EQ(AppState.historyEnd, c.endAfter);
        ASSERT_EQ(AppState.predictions.size(), static_cast<std::size_t>(c.count + 1));
        EXPECT_EQ(AppState.predictions.back(), numbered(c.count));
        EXPECT_EQ(requestList, (std::vector<PredictionRecord>{numbered(-1), numbered(c.count)}));
    }
}

TEST(MakePredictionRecord, DayDrawRedsThenBlue)
{
    const CSelectedNumbers numbers{{3, 7, 12, 19, 25, 31}, 9};
    EXPECT_EQ(makePredictionRecord(20140223, 14022, numbers),
              (PredictionRecord{20140223, 14022, 3, 7, 12, 19, 25, 31, 9}));
}

TEST(PredictionDay, IsTheBeijingDateOnEveryMachine)
{
    std::int64_t halfPastMidnight = 0;
    {
        CLocalTimeZone beijing("CST-8");
        halfPastMidnight = CLocalTimeZone::At(2014, 2, 23, 0, 30);
    }
    for (const char* machine : {"CST-8", "UTC0", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        CLocalTimeZone zone(machine);
        EXPECT_EQ(predictionDayOf(halfPastMidnight), 20140223) << machine;
        EXPECT_EQ(predictionDayOf(halfPastMidnight - 31 * 60), 20140222) << machine;
    }
    const std::int32_t today = predictionDay();
    EXPECT_GE(today, 20240101);
    EXPECT_LE(today % 100, 31);
}

// The main window's wheel rule, as it moves the history window over the prediction list.
void turnWheel(std::int32_t steps)
{
    const auto n = static_cast<std::int32_t>(AppState.predictions.size());
    if (steps < 0) {
        const std::int32_t k = -steps;
        if (k > AppState.historyFirst) {
            AppState.historyEnd -= AppState.historyFirst;
            AppState.historyFirst = 0;
        } else {
            AppState.historyFirst -= k;
            AppState.historyEnd -= k;
        }
        return;
    }
    if (AppState.historyEnd + steps >= n)
        steps = n - AppState.historyEnd;
    AppState.historyFirst += steps;
    AppState.historyEnd += steps;
}

// One read of the list and the window as the panel or the wheel would make it.
void expectListAndWindowAgree()
{
    const auto size = static_cast<std::int32_t>(AppState.predictions.size());
    const std::int32_t first = AppState.historyFirst;
    const std::int32_t end = AppState.historyEnd;
    ASSERT_LE(0, first);
    ASSERT_LE(first, end);
    ASSERT_LE(end, size);
    ASSERT_LE(end - first, 10);
    for (std::int32_t i = first; i < end; ++i)
        ASSERT_EQ(AppState.predictions[i][record::predictionDraw], i) << "a record seen half-written";
}

// A worker appends while the user-interface thread paints and turns the wheel; every reader
// takes the prediction-list lock. Run under the thread sanitizer, this also proves that nothing
// of the list or the window is touched outside the lock.
TEST_F(PredictionRecords, AppendsAndWheelReadsSeeOneStepEach)
{
    constexpr std::int32_t appends = 20000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::vector<PredictionRecord> requestList;
        for (std::int32_t i = 0; i < appends; ++i)
            appendPrediction(numbered(i), requestList);
        done.store(true);
    });

    const std::int32_t wheel[] = {-1, 3, -7, 1, 0, -2, 12, -1, 2};
    int reads = 0;
    while (!done.load() || reads == 0) {
        std::unique_lock<std::mutex> lock = lockPredictionList();
        expectListAndWindowAgree();
        turnWheel(wheel[reads % std::size(wheel)]);
        expectListAndWindowAgree();
        ++reads;
        if (HasFatalFailure())
            break;
    }
    worker.join();

    std::unique_lock<std::mutex> lock = lockPredictionList();
    EXPECT_EQ(AppState.predictions.size(), static_cast<std::size_t>(appends));
    expectListAndWindowAgree();
}

} // namespace
