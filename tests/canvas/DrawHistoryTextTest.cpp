/*
 * Checks the exact texts built for the draw countdown, the prize pool and one line of the draw
 * table. Some tests hand values straight to the formatters; the others set the global AppState,
 * directly or by reading a small XML feed, and then compare what UpdateCountdown stores or what
 * the formatters make of it. Each test that touches AppState first creates a CFreshAppState,
 * because that state is shared by the whole program. The countdown cases rest on draws at 21:30
 * Beijing time on Tuesdays, Thursdays and Sundays.
 */
#include "canvas/DrawHistoryText.h"

#include "core/AppState.h"
#include "core/DrawCalendar.h"
#include "server/FeedReader.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One clock reading in July 2014 and the whole text expected for it. The name only labels a
// failure.
struct CCountdownCase {
    const char* name;
    int day; // July 2014: 13 is a Sunday, 15 a Tuesday
    int hour, minute, second;
    const wchar_t* text;
};

const std::wstring zero = L"距离开奖时间：0天0小时0分钟0秒";

// clang-format off
const CCountdownCase countdownCases[] = {
    {"TuesdayEvening",      15, 20,  0,  0, L"距离开奖时间：0天1小时30分钟0秒"},
    {"TuesdayAtDrawTime",   15, 21, 30,  0, L"距离开奖时间：0天0小时0分钟0秒"},
    {"TuesdayOneSecondLate",15, 21, 30,  1, L"距离开奖时间：1天23小时59分钟59秒"},
    {"TuesdayAfterDraw",    15, 22,  0,  0, L"距离开奖时间：1天23小时30分钟0秒"},
    {"TuesdayLastSecond",   15, 23, 59, 59, L"距离开奖时间：1天21小时30分钟1秒"},
    {"SundayAfterDraw",     13, 21, 45,  0, L"距离开奖时间：1天23小时45分钟0秒"},
    {"SundayOneSecondLeft", 13, 21, 29, 59, L"距离开奖时间：0天0小时0分钟1秒"},
    {"WednesdayMidnight",   16,  0,  0,  0, L"距离开奖时间：1天21小时30分钟0秒"},
    {"ThursdayMorning",     17,  9,  0,  0, L"距离开奖时间：0天12小时30分钟0秒"},
    {"FridayMidnight",      18,  0,  0,  0, L"距离开奖时间：2天21小时30分钟0秒"},
    {"SaturdayLastSecond",  19, 23, 59, 59, L"距离开奖时间：0天21小时30分钟1秒"},
    {"MondayMorning",       14,  9, 15, 30, L"距离开奖时间：1天12小时14分钟30秒"},
};
// clang-format on

TEST(Countdown, CountsToTheNextDrawAtHalfPastNineLocalTime)
{
    // The table's hours are Beijing wall-clock times, so the zone has to be set before At turns
    // them into instants.
    CLocalTimeZone zone("Asia/Shanghai");
    for (const auto& c : countdownCases) {
        SCOPED_TRACE(c.name);
        // At 21:30:00 on a Tuesday the text still counts to that draw and shows all zeros. One
        // second later it counts to Thursday 21:30, which leaves 1 day 23:59:59.
        const auto text = countdownTextAt(CLocalTimeZone::At(2014, 7, c.day, c.hour, c.minute, c.second));
        // Stops the test here when there is no text, since dereferencing an empty optional below
        // would be undefined.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
}

// Draws behind the calendar: the countdown says which day's draw it counts to, and only then.
TEST(Countdown, NamesTheDayOfTheDrawWhileTheDrawsAreBehind)
{
    const CFreshAppState fresh;
    CLocalTimeZone zone("America/Los_Angeles"); // Beijing time whatever the machine's zone
    // The newest known draw is that of Thursday 20 August 2026, so the next one by the calendar is
    // on Sunday 23 August. A clock in December is far past it and the text names the day; a clock
    // one hour before the August draw gets the plain wording.
    AppState.draws = {{26096, 1, 4, 16, 22, 26, 31, 4}};
    AppState.winnerRecords = {{26096, 3, 5000000, 20260820}};
    AppState.serverTime = beijingDrawTime(20261215) - 3600; // Tuesday 20:30
    UpdateCountdown();
    EXPECT_EQ(AppState.countdownText, L"距离12月15日开奖：0天1小时0分钟0秒");
    AppState.serverTime = beijingDrawTime(20260823) - 3600; // current
    UpdateCountdown();
    EXPECT_EQ(AppState.countdownText, L"距离开奖时间：0天1小时0分钟0秒");
}

TEST(Countdown, CountsAcrossTheTurnOfTheYear)
{
    CLocalTimeZone zone("Asia/Shanghai");
    // Wednesday 31 December 2014: the next draw is on Thursday 1 January 2015.
    EXPECT_EQ(countdownTextAt(CLocalTimeZone::At(2014, 12, 31, 21, 30, 0)),
              L"距离开奖时间：1天0小时0分钟0秒");
}

// The draw calendar is Beijing's whatever the machine's zone, summer time included.
TEST(Countdown, CountsInBeijingTimeWhateverTheMachinesZone)
{
    // Holds instants rather than wall-clock times, so the same moments can be replayed under each
    // zone below.
    std::vector<std::pair<std::int64_t, std::wstring>> expected;
    {
        // The inner block ends this zone's lifetime before the loop sets another one.
        CLocalTimeZone beijing("Asia/Shanghai");
        expected = {
            {CLocalTimeZone::At(2014, 7, 15, 20, 0, 0), L"距离开奖时间：0天1小时30分钟0秒"},
            // Saturday 29 March 2014 23:30, the night Europe's clocks move on.
            {CLocalTimeZone::At(2014, 3, 29, 23, 30, 0), L"距离开奖时间：0天22小时0分钟0秒"},
            // Friday 24 October 2014 23:00, before America's clocks go back.
            {CLocalTimeZone::At(2014, 10, 24, 23, 0, 0), L"距离开奖时间：1天22小时30分钟0秒"},
            {CLocalTimeZone::At(2014, 12, 31, 22, 0, 0), L"距离开奖时间：0天23小时30分钟0秒"},
        };
    }
    // These zones put the same instant on different weekdays. Tuesday 20:00 in Beijing is 05:00 on
    // Tuesday in Los Angeles but already 02:00 on Wednesday in Kiritimati, so choosing the draw
    // day by local time would give a wrong countdown there.
    for (const char* machine : {"America/Los_Angeles", "Europe/Berlin", "Pacific/Kiritimati", "UTC"}) {
        CLocalTimeZone zone(machine);
        for (const auto& [at, text] : expected)
            EXPECT_EQ(countdownTextAt(at), text) << machine << " at " << at;
    }
}

TEST(Countdown, UpdateKeepsTheTextWhenTheClockCannotBeConverted)
{
    const CFreshAppState fresh;
    CLocalTimeZone zone("Asia/Shanghai");
    AppState.countdownText = L"before";
    // With this time the update must leave the earlier text alone instead of clearing it.
    AppState.serverTime = -1;
    UpdateCountdown();
    EXPECT_EQ(AppState.countdownText, L"before");

    // A valid time afterwards replaces the text, so one failed update does not block later ones.
    AppState.serverTime = CLocalTimeZone::At(2014, 7, 15, 20, 0, 0);
    UpdateCountdown();
    EXPECT_EQ(AppState.countdownText, L"距离开奖时间：0天1小时30分钟0秒");
}

TEST(PrizePool, ShowsTenThousandsAndHundredMillions)
{
    // Amounts are cut, not rounded, to units of 10,000 yuan, and a part that comes to zero is left
    // out after the hundred millions. 123456789 gives 1 and 2345, while 200009999 gives just 2
    // because its remaining 9999 is below one unit. The amounts are 64-bit so that the last two
    // rows fit.
    const std::pair<std::int64_t, const wchar_t*> cases[] = {
        {0, L"奖池: 0万元"},
        {9999, L"奖池: 0万元"},
        {56789012, L"奖池: 5678万元"},
        {99999999, L"奖池: 9999万元"},
        {100000000, L"奖池: 1亿元"},
        {123456789, L"奖池: 1亿2345万元"},
        {1234567890, L"奖池: 12亿3456万元"},
        {200009999, L"奖池: 2亿元"},
        {2147483647, L"奖池: 21亿4748万元"},
        {-1, L"奖池: —"}, // unknown: the feed had no pool for its newest draw
        {-123456789, L"奖池: —"},
        // Beyond 32 bits, by the same rules.
        {2329005428, L"奖池: 23亿2900万元"},
        {3000000000, L"奖池: 30亿元"},
    };
    for (const auto& [pool, text] : cases)
        EXPECT_EQ(FormatPrizePool(pool), text) << pool;
}

TEST(PrizePool, AFeedPoolBeyondThirtyTwoBitsIsShownWhole)
{
    const CFreshAppState fresh;
    // The pool after 2024-07-09, as the data server writes it.
    readDataFeed(L"<xml><lottodata><pool>2329005428</pool></lottodata></xml>");
    // The value is above 2147483647, so this fails if the pool passes through a signed 32-bit
    // integer anywhere between feed and state.
    EXPECT_EQ(AppState.prizePool, 2329005428);
    EXPECT_EQ(FormatPrizePool(AppState.prizePool), L"奖池: 23亿2900万元");
}

// A feed leaves out what is not known: no pool for its newest draw, no jackpot for a draw whose
// results are unknown. Those read "—"; a published 0 (no jackpot winner) stays 0.
TEST(DrawTable, UnknownIsADashAndAPublishedZeroStaysZero)
{
    const CFreshAppState fresh;
    // Three kinds of gap: the first record has no winners or bonus element, the second has a
    // published 0 for winners, and the third has an empty winners element, which must read the
    // same as a missing one.
    readDataFeed(L"<xml><lottodata>"
                 L"<winner><draw>3089</draw><openday>20031230</openday></winner>"
                 L"<winner><draw>5132</draw><winners>0</winners><bonus>5000000</bonus><openday>20051115</openday></winner>"
                 L"<winner><draw>5133</draw><winners></winners><bonus>0</bonus><openday>20051117</openday></winner>"
                 L"</lottodata></xml>");
    EXPECT_EQ(FormatPrizePool(AppState.prizePool), L"奖池: —");
    // The records are indexed below, so a wrong count has to end the test first.
    ASSERT_EQ(AppState.winnerRecords.size(), 3u);
    const auto unknown = drawLineTexts(nullptr, &AppState.winnerRecords[0]);
    EXPECT_EQ(unknown[0], L"2003-12-30");
    EXPECT_EQ(unknown[4], L"—");
    EXPECT_EQ(unknown[5], L"—");
    const auto none = drawLineTexts(nullptr, &AppState.winnerRecords[1]);
    EXPECT_EQ(none[4], L"0");
    EXPECT_EQ(none[5], L"500");
    const auto empty = drawLineTexts(nullptr, &AppState.winnerRecords[2]);
    EXPECT_EQ(empty[4], L"—");
    EXPECT_EQ(empty[5], L"0");

    // A published pool of 0 must replace the unknown one and show as an amount, not as a dash.
    readDataFeed(L"<xml><lottodata><pool>0</pool></lottodata></xml>");
    EXPECT_EQ(FormatPrizePool(AppState.prizePool), L"奖池: 0万元");
}

TEST(DrawTable, FormatsTheCellsOfOneLine)
{
    // A draw holds the issue, six reds and the blue; a winner record holds the issue, the number
    // of winners, the bonus in yuan and the day as yyyymmdd. The bonus cell is in units of 10,000,
    // so 5000000 becomes 500.
    const DrawRecord draw{14022, 3, 11, 19, 24, 30, 32, 7};
    const WinnerRecord winner{14022, 4, 5000000, 20140223};
    const auto cells = drawLineTexts(&draw, &winner);
    const std::array<std::wstring, 6> expected{L"2014-02-23", L"14022", L"03 11 19 24 30 32",
                                               L"07",         L"4",     L"500"};
    EXPECT_EQ(cells, expected);
}

TEST(DrawTable, KeepsTheStoredOrderAndDropsYuanBelowTenThousand)
{
    const DrawRecord draw{14001, 33, 1, 12, 5, 20, 9, 16};
    const WinnerRecord winner{14001, 0, 9999, 20140102};
    const auto cells = drawLineTexts(&draw, &winner);
    EXPECT_EQ(cells[2], L"33 01 12 05 20 09");
    EXPECT_EQ(cells[3], L"16");
    // 9999 / 10000 is 0 in whole units. The bonus is known, so the cell shows 0 rather than a
    // dash.
    EXPECT_EQ(cells[5], L"0");
    EXPECT_EQ(cells[0], L"2014-01-02");
}

TEST(DrawTable, LeavesTheCellsOfAMissingRecordEmpty)
{
    const DrawRecord draw{14022, 3, 11, 19, 24, 30, 32, 7};
    const WinnerRecord winner{14022, 1, 10000, 20140223};

    const auto drawOnly = drawLineTexts(&draw, nullptr);
    // The day, winner count and bonus come from the winner record alone; the issue and the balls
    // come from the draw alone. A null record therefore blanks its own cells and leaves the others
    // filled.
    EXPECT_TRUE(drawOnly[0].empty() && drawOnly[4].empty() && drawOnly[5].empty());
    EXPECT_EQ(drawOnly[1], L"14022");

    const auto winnerOnly = drawLineTexts(nullptr, &winner);
    EXPECT_TRUE(winnerOnly[1].empty() && winnerOnly[2].empty() && winnerOnly[3].empty());
    EXPECT_EQ(winnerOnly[5], L"1");

    const std::vector<DrawRecord> draws{draw};
    // Compares addresses: recordAt points into the vector itself, so the result is valid only
    // while the vector is not changed. An index past either end gives null, which drawLineTexts
    // accepts as a missing record.
    EXPECT_EQ(recordAt(draws, 0), &draws[0]);
    EXPECT_EQ(recordAt(draws, 1), nullptr);
    EXPECT_EQ(recordAt(draws, -1), nullptr);
}

TEST(DrawTable, CaptionsInColumnOrder)
{
    // The order has to match the cells of drawLineTexts, from the day in cell 0 to the bonus in
    // cell 5, or the headings would stand over the wrong columns.
    const std::array<std::wstring, 6> expected{L"近期开奖", L"期号",     L"红球",
                                               L"蓝球",     L"大奖个数", L"奖金(万元)"};
    EXPECT_EQ(drawHistoryCaptions(), expected);
}

} // namespace
