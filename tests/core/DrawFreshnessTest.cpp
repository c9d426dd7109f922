// How current a feed's draws are by the calendar, and the issue numbers counted on from its
// newest draw: the published history ends with 26096 on Thursday 2026-08-20.
#include "core/AppState.h"
#include "core/DrawCalendar.h"
#include "core/DrawFreshness.h"
#include "tests/support/FreshAppState.h"

#include <gtest/gtest.h>

namespace {

// Seconds since 1970 of a Beijing time on the real day yyyymmdd.
std::int64_t beijingAt(std::int32_t day, int hour, int minute = 0, int second = 0)
{
    return beijingDrawTime(day) - (21 * 3600 + 30 * 60) + hour * 3600 + minute * 60 + second;
}

const CDatedDraw newest{26096, 20260820};

TEST(DrawFreshness, BehindOnceTheNextResultIsThreeHoursOverdue)
{
    struct Case {
        const char* what;
        std::int64_t now;
        bool behind;
    };
    const Case cases[] = {
        {"the evening of the newest draw", beijingAt(20260820, 23), false},
        {"Sunday's draw just drawn", beijingAt(20260823, 21, 35), false},
        {"Sunday's result 2 h 59 min 59 s overdue", beijingAt(20260824, 0, 29, 59), false},
        {"Sunday's result three hours overdue", beijingAt(20260824, 0, 30), true},
        {"December", beijingAt(20261215, 12), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBehindCalendar(newest, c.now), c.behind) << c.what;
    }
    EXPECT_EQ(dueDrawDay(beijingAt(20260824, 0, 30)), 20260823);
}

TEST(DrawFreshness, TheNewestDrawIsDatedByTheJackpotResultInItsPlace)
{
    const std::vector<DrawRecord> draws{{26096, 1, 4, 16, 22, 26, 31, 4}, {26095}};
    EXPECT_EQ(newestDatedDraw(draws, {{26096, 3, 500, 20260820}})->day, 20260820);
    EXPECT_FALSE(newestDatedDraw(draws, {{26095, 3, 500, 20260818}})); // another draw's result
    EXPECT_FALSE(newestDatedDraw(draws, {{26096, 3, 500, 0}}));        // no day
    EXPECT_FALSE(newestDatedDraw(draws, {{26096, 3, 500, 20260231}})); // no real day
    EXPECT_FALSE(newestDatedDraw(draws, {}));
    EXPECT_FALSE(newestDatedDraw({}, {{26096, 3, 500, 20260820}}));
}

TEST(DrawFreshness, IssuesCountTheDrawTimesSinceTheNewestDraw)
{
    struct Case {
        const char* what;
        std::int64_t now;
        std::int32_t issue;
        std::int32_t day; // the day that issue falls on by the same count
    };
    const Case cases[] = {
        {"Sunday before its draw", beijingAt(20260823, 21), 26097, 20260823},
        {"Sunday at its draw time", beijingAt(20260823, 21, 30), 26097, 20260823},
        {"Sunday 21:35, before the feed has that draw", beijingAt(20260823, 21, 35), 26098, 20260825},
        {"Monday", beijingAt(20260824, 12), 26098, 20260825},
        {"December: 50 draw days later", beijingAt(20261215, 12), 26146, 20261215},
        {"the next year: its second draw day", beijingAt(20270104, 12), 27002, 20270105},
    };
    for (const Case& c : cases) {
        const std::optional<std::int64_t> drawTime = drawTimeAtOrAfter(c.now);
        ASSERT_TRUE(drawTime) << c.what;
        EXPECT_EQ(issueCountedFrom(newest, *drawTime), c.issue) << c.what;
        EXPECT_EQ(dayOfIssueCountedFrom(newest, c.issue), c.day) << c.what;
    }
    EXPECT_FALSE(issueCountedFrom(newest, beijingDrawTime(20260820))); // the newest draw itself
    EXPECT_FALSE(dayOfIssueCountedFrom(newest, 26096));
    EXPECT_FALSE(dayOfIssueCountedFrom(newest, 28001)); // two years on
    EXPECT_FALSE(dayOfIssueCountedFrom(newest, 26999)); // past the year's last draw day
}

// The program started at 21:35 on a draw day, before its feed has that evening's draw, labels
// and uploads its predictions for the following draw.
TEST(DrawFreshness, NextDrawAtStartUpFollowsTheDrawJustDrawn)
{
    const CFreshAppState fresh;
    AppState.draws = {{26096, 1, 4, 16, 22, 26, 31, 4}, {26095, 2, 5, 9, 14, 20, 33, 8}};
    AppState.winnerRecords = {{26096, 3, 5000000, 20260820}, {26095, 0, 0, 20260818}};
    AppState.serverTime = beijingAt(20260823, 21, 35);
    computeNextDraw();
    EXPECT_EQ(AppState.nextDraw, 26098);
    AppState.serverTime = beijingAt(20260823, 21, 29);
    computeNextDraw();
    EXPECT_EQ(AppState.nextDraw, 26097);
}

} // namespace
