/*
 * Puts a clock time and a list of draws into AppState, calls computeNextDraw and reads back
 * AppState.nextDraw. On a draw day the result is the newest issue plus one. On other days the rule
 * looks ahead to the next draw day, and if that falls in a new year the result is the year's first
 * issue. The weekday depends on the process's time zone, so the tests fix the zone before
 * computing.
 */
#include "core/AppState.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct NextDrawCase {
    const char* what;
    int year, month, day, hour;
    std::int32_t newestDraw; // 0: no draws loaded
    std::int32_t expected;
};

// GoogleTest finds this through the argument's type and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const NextDrawCase& c, std::ostream* out)
{
    *out << c.what;
}

// Both members live for the whole test body, so the clock value is formed and evaluated in the
// same zone.
class NextDrawTest : public ::testing::TestWithParam<NextDrawCase> {
protected:
    CLocalTimeZone zone{"Asia/Shanghai"};
    CFreshAppState fresh;
};

TEST_P(NextDrawTest, FollowsTheWeekdayRule)
{
    const NextDrawCase& c = GetParam();
    AppState.serverTime = CLocalTimeZone::At(c.year, c.month, c.day, c.hour);
    // The list is newest first, so the second record is one issue older.
    if (c.newestDraw != 0)
        AppState.draws = {DrawRecord{c.newestDraw, 1, 2, 3, 4, 5, 6, 7}, DrawRecord{c.newestDraw - 1}};
    computeNextDraw();
    EXPECT_EQ(AppState.nextDraw, c.expected) << c.what;
}

// On Tuesday 1 January 2019 the result is 18153 + 1 = 18154, not 19001: a draw day does not look
// at the year.
INSTANTIATE_TEST_SUITE_P(
    Calendar, NextDrawTest,
    ::testing::Values(
        NextDrawCase{"Wednesday 31 Dec 2014: probe on Thursday 1 Jan 2015", 2014, 12, 31, 12, 14153, 15001},
        NextDrawCase{"Friday 30 Dec 2016: probe two days later on Sunday 1 Jan 2017", 2016, 12, 30, 12, 16152,
                     17001},
        NextDrawCase{"Saturday 31 Dec 2016: probe in the new year", 2016, 12, 31, 12, 16152, 17001},
        NextDrawCase{"Monday 31 Dec 2018: probe in the new year", 2018, 12, 31, 23, 18153, 19001},
        NextDrawCase{"Tuesday 1 Jan 2019, a draw day: newest plus one", 2019, 1, 1, 8, 18153, 18154},
        NextDrawCase{"Sunday 31 Dec 2017, a draw day: newest plus one", 2017, 12, 31, 22, 17154, 17155},
        NextDrawCase{"Wednesday 16 Jul 2014 after 14081", 2014, 7, 16, 12, 14081, 14082},
        NextDrawCase{"Friday 18 Jul 2014: probe stays in the year", 2014, 7, 18, 0, 14082, 14083},
        NextDrawCase{"Wednesday 31 Dec 2014 late at night still probes the new year", 2014, 12, 31, 23, 14153,
                     15001},
        NextDrawCase{"no draws on a draw day: nextDraw stays 0", 2014, 7, 17, 12, 0, 0},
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

TEST(NextDrawRule, UsesTheMachinesTimeZone)
{
    const CFreshAppState fresh;
    // 2014-12-31 20:00 UTC is already Thursday 1 Jan 2015 in Shanghai (a draw day) but still
    // Wednesday in UTC, where the probe crosses into 2015.
    AppState.draws = {DrawRecord{14153}};
    {
        CLocalTimeZone zone("UTC");
        // The instant is formed once and stays the same below; only the zone changes between the
        // two computations.
        AppState.serverTime = CLocalTimeZone::At(2014, 12, 31, 20);
    }
    {
        CLocalTimeZone zone("UTC");
        computeNextDraw();
        EXPECT_EQ(AppState.nextDraw, 15001);
    }
    {
        CLocalTimeZone zone("Asia/Shanghai");
        computeNextDraw();
        // Thursday is a draw day, so this is 14153 + 1, and it replaces the 15001 from the block
        // above.
        EXPECT_EQ(AppState.nextDraw, 14154);
    }
}

} // namespace
