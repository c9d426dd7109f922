#include "core/AppState.h"
#include "tests/support/FakeMonotonicClock.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct NextDrawCase {
    const char* what;
    int year, month, day, hour; // Beijing time
    std::int32_t newestDraw;    // 0: no draws loaded
    std::int32_t expected;
};

// GoogleTest finds this through the argument's type and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const NextDrawCase& c, std::ostream* out)
{
    *out << c.what;
}

// Seconds since 1970 of a Beijing calendar time.
std::int64_t beijing(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    CLocalTimeZone zone("Asia/Shanghai");
    return CLocalTimeZone::At(year, month, day, hour, minute, second);
}

class NextDrawTest : public ::testing::TestWithParam<NextDrawCase> {
protected:
    CFreshAppState fresh;
};

// The same answer on a machine in Beijing and on machines far from it.
TEST_P(NextDrawTest, FollowsTheWeekdayRuleInBeijingTime)
{
    const NextDrawCase& c = GetParam();
    for (const char* machine : {"Asia/Shanghai", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        resetAppState();
        AppState.serverTime = beijing(c.year, c.month, c.day, c.hour);
        if (c.newestDraw != 0)
            AppState.draws = {DrawRecord{c.newestDraw, 1, 2, 3, 4, 5, 6, 7}, DrawRecord{c.newestDraw - 1}};
        CLocalTimeZone zone(machine);
        computeNextDraw();
        EXPECT_EQ(AppState.nextDraw, c.expected) << c.what << ", machine in " << machine;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, NextDrawTest,
    ::testing::Values(
        NextDrawCase{"Wednesday 31 Dec 2014: probe on Thursday 1 Jan 2015", 2014, 12, 31, 12, 14153, 15001},
        NextDrawCase{"Friday 30 Dec 2016: probe two days later on Sunday 1 Jan 2017", 2016, 12, 30, 12, 16152,
                     17001},
        NextDrawCase{"Saturday 31 Dec 2016: probe in the new year", 2016, 12, 31, 12, 16152, 17001},
        NextDrawCase{"Monday 31 Dec 2018: probe in the new year", 2018, 12, 31, 23, 18153, 19001},
        NextDrawCase{"Tuesday 1 Jan 2019, the year's first draw day", 2019, 1, 1, 8, 18153, 19001},
        NextDrawCase{"Monday 1 Jan 2018: the first draw of 2018 is on Tuesday", 2018, 1, 1, 12, 17154, 18001},
        NextDrawCase{"Thursday 3 Jan 2019: newest of the old year, so the year's first", 2019, 1, 3, 12,
                     18153, 19001},
        NextDrawCase{"Thursday 3 Jan 2019 after 19001", 2019, 1, 3, 12, 19001, 19002},
        NextDrawCase{"Sunday 31 Dec 2017 before the draw: newest plus one", 2017, 12, 31, 12, 17154, 17155},
        NextDrawCase{"Sunday 31 Dec 2017 after the draw: Tuesday's, the first of 2018", 2017, 12, 31, 22,
                     17155, 18001},
        NextDrawCase{"Tuesday 15 Jul 2014 after its draw: Thursday's", 2014, 7, 15, 22, 14081, 14082},
        NextDrawCase{"Wednesday 16 Jul 2014 after 14081", 2014, 7, 16, 12, 14081, 14082},
        NextDrawCase{"Friday 18 Jul 2014: probe stays in the year", 2014, 7, 18, 0, 14082, 14083},
        NextDrawCase{"Wednesday 31 Dec 2014 late at night still probes the new year", 2014, 12, 31, 23, 14153,
                     15001},
        NextDrawCase{"no draws on a draw day: nextDraw stays 0", 2014, 7, 17, 12, 0, 0},
        NextDrawCase{"a newest draw of an earlier year in mid-July: the year's first", 2014, 7, 16, 12, 13154,
                     14001},
        NextDrawCase{"no draws, probe in a new year: the year's first issue", 2014, 12, 31, 12, 0, 15001}));

TEST(NextDrawRule, NegativeClockLeavesNextDrawUnchanged)
{
    const CFreshAppState fresh;
    CLocalTimeZone zone("Asia/Shanghai");
    AppState.draws = {DrawRecord{14081}};
    AppState.serverTime = -1;
    computeNextDraw();
    EXPECT_EQ(AppState.nextDraw, 0);

    // The first check cannot tell "left alone" from "set to 0"; a non-zero start value can.
    AppState.nextDraw = 14050;
    computeNextDraw();
    EXPECT_EQ(AppState.nextDraw, 14050);
}

TEST(NextDrawRule, AnIssueAtTheEndOfTheRangeHasNoSuccessor)
{
    const CFreshAppState fresh;
    CLocalTimeZone zone("Asia/Shanghai");
    // Adding one to this issue would overflow, so nextDraw keeps its starting 0.
    AppState.draws = {DrawRecord{std::numeric_limits<std::int32_t>::max()}};
    AppState.serverTime = CLocalTimeZone::At(2014, 7, 17); // Thursday, a draw day
    computeNextDraw();
    EXPECT_EQ(AppState.nextDraw, 0);
}

// 2014-12-31 20:00 UTC is already Thursday 1 January 2015 in Beijing, the year's first draw day,
// while a machine in UTC (or further west) is still in 2014.
TEST(NextDrawRule, UsesBeijingTimeNotTheMachinesZone)
{
    const CFreshAppState fresh;
    for (const char* machine : {"UTC", "America/Los_Angeles", "Asia/Shanghai"}) {
        resetAppState();
        AppState.draws = {DrawRecord{14153}};
        AppState.serverTime = beijing(2015, 1, 1, 4);
        CLocalTimeZone zone(machine);
        computeNextDraw();
        EXPECT_EQ(AppState.nextDraw, 15001) << machine;
        AppState.serverTime = beijing(2014, 12, 31, 21, 30); // still Wednesday in Beijing
        AppState.draws = {DrawRecord{14152}};
        computeNextDraw();
        EXPECT_EQ(AppState.nextDraw, 15001) << machine;
        AppState.serverTime = beijing(2014, 12, 30, 21, 29); // Tuesday, before its draw
        computeNextDraw();
        EXPECT_EQ(AppState.nextDraw, 14153) << machine;
    }
}

// The program left running: each time the clock passes a draw time the next draw moves on, by
// the same rule, across the turn of the year too, however far the clock went on between two
// ticks. The clock is the monotonic time since it was set, not the count of ticks.
TEST(NextDrawRule, MovesOnForEachDrawTimeTheClockPassed)
{
    const CFreshAppState fresh;
    CFakeMonotonicClock monotonic;
    CLocalTimeZone zone("America/Los_Angeles");
    AppState.draws = {DrawRecord{17153}};
    const std::int64_t start = beijing(2017, 12, 28, 21, 29, 58); // Thursday
    setServerClock(start);
    computeNextDraw();
    ASSERT_EQ(AppState.nextDraw, 17154);
    struct Step {
        std::int64_t milliseconds; // the monotonic clock goes on by so much, then one tick
        std::int32_t nextDraw;
    };
    const Step steps[] = {
        {2999, 17154},                 // 21:30:00.999, the draw time itself: still tonight's
        {1, 17155},                    // 21:30:01: Sunday's
        {3 * 86400 * 1000LL, 18001},   // Sunday 31 December has passed: Tuesday 2 January is 2018's first
        {2 * 86400 * 1000LL, 18002},   // Tuesday's has passed
        {7 * 86400 * 1000LL, 18005},   // a week at once: three draws passed
        {-1000 + 2 * 86400 * 1000LL - 1000, 18005}, // Thursday 21:29:59
        {1000, 18005},
        {1000, 18006},
    };
    std::int64_t elapsed = 0;
    for (const Step& step : steps) {
        monotonic.Pass(step.milliseconds);
        elapsed += step.milliseconds;
        tickServerClock();
        EXPECT_EQ(AppState.serverTime, start + elapsed / 1000);
        EXPECT_EQ(AppState.nextDraw, step.nextDraw) << "at " << AppState.serverTime;
    }
}

// A process stopped for 40 s across 21:30 (or too busy to take its timer): at the first tick
// after it the clock is the real time and the next draw has moved on; ticks that come faster or
// slower than once a second change nothing of that.
TEST(NextDrawRule, AStopAcrossTheDrawTimeIsRightAtTheNextTick)
{
    const CFreshAppState fresh;
    CFakeMonotonicClock monotonic;
    AppState.draws = {DrawRecord{24077}};
    const std::int64_t beforeDraw = beijing(2024, 7, 9, 21, 29, 46); // Tuesday
    setServerClock(beforeDraw);
    computeNextDraw();
    ASSERT_EQ(AppState.nextDraw, 24078);
    for (int i = 0; i < 5; ++i) // five ticks at once: no time has passed
        tickServerClock();
    EXPECT_EQ(AppState.serverTime, beforeDraw);
    monotonic.Pass(40000); // SIGSTOP ... SIGCONT
    tickServerClock();
    EXPECT_EQ(AppState.serverTime, beforeDraw + 40) << "21:30:26, not 21:29:47";
    EXPECT_EQ(AppState.nextDraw, 24079) << "the drawn issue is no longer the next";
    monotonic.Pass(400);
    tickServerClock();
    EXPECT_EQ(AppState.serverTime, beforeDraw + 40) << "no second has passed";
    monotonic.Pass(600);
    tickServerClock();
    EXPECT_EQ(AppState.serverTime, beforeDraw + 41);

    // A clock set by hand counts on from there.
    AppState.serverTime = beijing(2024, 7, 11, 21, 29, 59);
    monotonic.Pass(1000);
    tickServerClock();
    monotonic.Pass(1000);
    tickServerClock();
    EXPECT_EQ(AppState.serverTime, beijing(2024, 7, 11, 21, 30, 0));
    monotonic.Pass(1000);
    tickServerClock();
    EXPECT_EQ(AppState.nextDraw, 24080);
}

TEST(NextDrawRule, TheClockStopsAtTheEndOfItsRange)
{
    const CFreshAppState fresh;
    AppState.nextDraw = 14082;
    CFakeMonotonicClock monotonic;
    setServerClock(std::numeric_limits<std::int64_t>::max() - 1);
    monotonic.Pass(5000);
    tickServerClock();
    EXPECT_EQ(AppState.serverTime, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(AppState.nextDraw, 14082);
}

} // namespace
