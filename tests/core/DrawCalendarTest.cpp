// The draw calendar in Beijing time, checked on machines in Beijing and far from it. Expected
// times are formed by the C library in the Asia/Shanghai zone, not by the calendar itself.
#include "core/DrawCalendar.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Zones on both sides of Beijing: the American ones lie behind UTC and change their clocks in
// summer, Kiritimati is 14 hours ahead of UTC. The machine's local date can therefore be a day
// earlier or later than Beijing's.
constexpr const char* machines[] = {"Asia/Shanghai", "UTC", "America/Los_Angeles", "America/New_York",
                                    "Pacific/Kiritimati"};

struct CBeijingTime {
    int year, month, day, hour, minute, second;
};

// Seconds since 1970 of a Beijing calendar time, whatever zone is in force around the call.
std::int64_t beijing(const CBeijingTime& t)
{
    // This zone lasts only until the return. The tests hold a machine zone of their own around the
    // call, and the calendar functions are meant to run under that one.
    CLocalTimeZone zone("Asia/Shanghai");
    return CLocalTimeZone::At(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// One instant with the answer expected from each calendar function. The cases cluster around 21:30
// on draw days, midnight, the turn of a year and the two ends of the supported range.
struct CTimeCase {
    const char* what;
    CBeijingTime at;
    // The date as one number, year × 10000 + month × 100 + day: 9 July 2024 is 20240709.
    std::int32_t day;                      // beijingDayOf
    // Counted from Beijing midnight, 0 to 86399. The draw time 21:30 is 21 × 3600 + 30 × 60 =
    // 77400.
    std::int64_t secondOfDay;              // beijingSecondOfDay
    // Inclusive: at exactly 21:30:00 on Tuesday 9 July the answer is that same second.
    CBeijingTime lastAtOrBefore;           // lastDrawTimeAtOrBefore
    // Strictly later: at exactly 21:30:00 on Tuesday 9 July the answer is already Thursday 11
    // July.
    CBeijingTime firstAfter;               // firstDrawTimeAfter
    // Inclusive like lastAtOrBefore, but limited at both ends: empty for a negative time and once
    // the last draw of 2999 has passed. firstAfter has no such limit in these cases and goes on to
    // 2 January 3000.
    std::optional<CBeijingTime> atOrAfter; // drawTimeAtOrAfter
};

// July 2024: 7 is a Sunday, 9 a Tuesday, 11 a Thursday.
// clang-format off
const CTimeCase timeCases[] = {
    {"Tuesday a second before its draw", {2024, 7, 9, 21, 29, 59}, 20240709, 77399,
     {2024, 7, 7, 21, 30, 0}, {2024, 7, 9, 21, 30, 0}, CBeijingTime{2024, 7, 9, 21, 30, 0}},
    {"Tuesday at its draw time", {2024, 7, 9, 21, 30, 0}, 20240709, 77400,
     {2024, 7, 9, 21, 30, 0}, {2024, 7, 11, 21, 30, 0}, CBeijingTime{2024, 7, 9, 21, 30, 0}},
    {"Tuesday a second after its draw", {2024, 7, 9, 21, 30, 1}, 20240709, 77401,
     {2024, 7, 9, 21, 30, 0}, {2024, 7, 11, 21, 30, 0}, CBeijingTime{2024, 7, 11, 21, 30, 0}},
    {"Wednesday 00:30, still Tuesday in UTC", {2024, 7, 10, 0, 30, 0}, 20240710, 1800,
     {2024, 7, 9, 21, 30, 0}, {2024, 7, 11, 21, 30, 0}, CBeijingTime{2024, 7, 11, 21, 30, 0}},
    {"Saturday noon: Sunday's is next", {2024, 7, 13, 12, 0, 0}, 20240713, 43200,
     {2024, 7, 11, 21, 30, 0}, {2024, 7, 14, 21, 30, 0}, CBeijingTime{2024, 7, 14, 21, 30, 0}},
    {"Monday midnight", {2024, 7, 8, 0, 0, 0}, 20240708, 0,
     {2024, 7, 7, 21, 30, 0}, {2024, 7, 9, 21, 30, 0}, CBeijingTime{2024, 7, 9, 21, 30, 0}},
    {"Sunday's last second", {2024, 7, 7, 23, 59, 59}, 20240707, 86399,
     {2024, 7, 7, 21, 30, 0}, {2024, 7, 9, 21, 30, 0}, CBeijingTime{2024, 7, 9, 21, 30, 0}},
    {"Tuesday 31 Dec 2024 after its draw: into the new year", {2024, 12, 31, 23, 0, 0}, 20241231, 82800,
     {2024, 12, 31, 21, 30, 0}, {2025, 1, 2, 21, 30, 0}, CBeijingTime{2025, 1, 2, 21, 30, 0}},
    {"Wednesday 1 Jan 2025: back into the old year", {2025, 1, 1, 0, 0, 0}, 20250101, 0,
     {2024, 12, 31, 21, 30, 0}, {2025, 1, 2, 21, 30, 0}, CBeijingTime{2025, 1, 2, 21, 30, 0}},
    {"29 February of a leap year (Thursday)", {2024, 2, 29, 22, 0, 0}, 20240229, 79200,
     {2024, 2, 29, 21, 30, 0}, {2024, 3, 3, 21, 30, 0}, CBeijingTime{2024, 3, 3, 21, 30, 0}},
    {"time 0 is Thursday 1 Jan 1970 08:00", {1970, 1, 1, 8, 0, 0}, 19700101, 28800,
     {1969, 12, 30, 21, 30, 0}, {1970, 1, 1, 21, 30, 0}, CBeijingTime{1970, 1, 1, 21, 30, 0}},
    {"a second before 1970 in UTC: a negative time", {1970, 1, 1, 7, 59, 59}, 19700101, 28799,
     {1969, 12, 30, 21, 30, 0}, {1970, 1, 1, 21, 30, 0}, std::nullopt},
    {"the last second of 1969 in Beijing", {1969, 12, 31, 23, 59, 59}, 19691231, 86399,
     {1969, 12, 30, 21, 30, 0}, {1970, 1, 1, 21, 30, 0}, std::nullopt},
    {"Tuesday 31 Dec 2999, the last draw of the last real year", {2999, 12, 31, 21, 30, 0}, 29991231, 77400,
     {2999, 12, 31, 21, 30, 0}, {3000, 1, 2, 21, 30, 0}, CBeijingTime{2999, 12, 31, 21, 30, 0}},
    {"after it: no draw on a real day follows", {2999, 12, 31, 21, 30, 1}, 29991231, 77401,
     {2999, 12, 31, 21, 30, 0}, {3000, 1, 2, 21, 30, 0}, std::nullopt},
};
// clang-format on

TEST(DrawCalendar, TimesFollowBeijingTimeWhateverTheMachinesZone)
{
    // The whole table is repeated under each zone, so a function that used the machine's local
    // time would fail on some machines and pass on others.
    for (const char* machine : machines) {
        CLocalTimeZone zone(machine);
        for (const CTimeCase& c : timeCases) {
            SCOPED_TRACE(std::string(c.what) + ", machine in " + machine);
            const std::int64_t at = beijing(c.at);
            EXPECT_EQ(beijingDayOf(at), c.day);
            EXPECT_EQ(beijingSecondOfDay(at), c.secondOfDay);
            EXPECT_EQ(lastDrawTimeAtOrBefore(at), beijing(c.lastAtOrBefore));
            EXPECT_EQ(firstDrawTimeAfter(at), beijing(c.firstAfter));
            // An empty expectation has to stay empty here; beijing() can only convert a time that
            // exists.
            const std::optional<std::int64_t> atOrAfter =
                c.atOrAfter ? std::optional(beijing(*c.atOrAfter)) : std::nullopt;
            EXPECT_EQ(drawTimeAtOrAfter(at), atOrAfter);
        }
    }
}

TEST(DrawCalendar, DrawTimeOfADayIsHalfPastNineInBeijing)
{
    // 21:30 in Beijing is 13:30 UTC, so day 19700101 gives 13.5 × 3600 = 48600, and two days
    // earlier gives 48600 - 172800 = -124200. The weekday is not checked: 1 January 2025 is a
    // Wednesday and still gets a time.
    const std::pair<std::int32_t, std::int64_t> cases[] = {
        {20240709, 1720531800}, // 13:30 UTC
        {19700101, 48600},
        {19691230, -124200},
        {20250101, 1735738200},
    };
    for (const char* machine : machines) {
        CLocalTimeZone zone(machine);
        for (const auto& [day, time] : cases)
            EXPECT_EQ(beijingDrawTime(day), time) << day << ", machine in " << machine;
    }
}

TEST(DrawCalendar, NoDrawTimeForAClockOutsideTheCalendar)
{
    // The values near the 64-bit maximum leave little or no room for adding days, so the range has
    // to be tested before any such sum. 40000000000 does not come near overflowing but lies beyond
    // the year 2999.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t seconds :
         {std::int64_t{-1}, std::int64_t{-86400}, std::numeric_limits<std::int64_t>::min(), max,
          max - 4 * 86400, std::int64_t{40000000000}})
        EXPECT_EQ(drawTimeAtOrAfter(seconds), std::nullopt) << seconds;
}

TEST(DrawCalendar, DrawDaysOfTheYearUpToADay)
{
    // The day itself is included. 1 January to 7 July 2024 is 27 full weeks of three draw days,
    // 81, and Tuesday 9 July makes 82. The count comes from weekdays alone and knows nothing of
    // cancelled draws.
    const std::pair<std::int32_t, int> cases[] = {
        {20240101, 0},   // a Monday
        {20240102, 1},   // Tuesday, the year's first draw day
        {20240107, 3},   // Tuesday, Thursday, Sunday
        {20240709, 82},  // the 82nd draw day of 2024, though the lottery paused in February
        {20241231, 157}, // a leap year starting on a Monday
        {20150101, 1},   // a Thursday
        {20231231, 157}, // Sunday
    };
    for (const auto& [day, count] : cases)
        EXPECT_EQ(drawDaysOfYearUpTo(day), count) << day;
}

// An issue is the last two digits of the year × 1000 + the draw's number in that year, so 15001 is
// the first of 2015.
struct CIssueCase {
    const char* what;
    // 0 stands for no previous draw. A previous issue from an earlier year restarts the count at
    // 001, even on 3 January 2019, which is the second draw day of that year.
    std::int32_t previous;
    CBeijingTime drawTime;
    // Empty when no issue can be derived: no previous draw to count on from in mid-year, a
    // previous issue with no room for a successor, or a draw time that is negative or past 2999.
    std::optional<std::int32_t> issue;
};

// clang-format off
const CIssueCase issueCases[] = {
    {"the next in the year", 14081, {2014, 7, 17, 21, 30, 0}, 14082},
    {"Thursday 1 Jan 2015, the year's first draw day", 14153, {2015, 1, 1, 21, 30, 0}, 15001},
    {"the year's first draw day without a previous draw", 0, {2015, 1, 1, 21, 30, 0}, 15001},
    {"Tuesday 2 Jan 2018 after Monday's New Year", 17155, {2018, 1, 2, 21, 30, 0}, 18001},
    {"the newest draw of an earlier year", 18153, {2019, 1, 3, 21, 30, 0}, 19001},
    {"after the year's first", 19001, {2019, 1, 3, 21, 30, 0}, 19002},
    {"Sunday 31 Dec 2017, the old year's last", 17154, {2017, 12, 31, 21, 30, 0}, 17155},
    {"no previous draw in mid-year", 0, {2014, 7, 17, 21, 30, 0}, std::nullopt},
    {"a previous issue at the end of the range", std::numeric_limits<std::int32_t>::max(),
     {2014, 7, 17, 21, 30, 0}, std::nullopt},
    {"a draw time before 1970 in UTC", 14081, {1969, 12, 30, 21, 30, 0}, std::nullopt},
    {"the last draw of 2999", 99156, {2999, 12, 31, 21, 30, 0}, 99157},
    {"a draw after the last real day", 99157, {3000, 1, 2, 21, 30, 0}, std::nullopt},
};
// clang-format on

TEST(DrawCalendar, IssueOfTheDrawAfterThePreviousOne)
{
    // The draw time is formed in Beijing time while the machine's zone varies, so the year in the
    // issue must come from the Beijing date.
    for (const char* machine : machines) {
        CLocalTimeZone zone(machine);
        for (const CIssueCase& c : issueCases)
            EXPECT_EQ(issueOfDrawAfter(c.previous, beijing(c.drawTime)), c.issue)
                << c.what << ", machine in " << machine;
    }
}

} // namespace
