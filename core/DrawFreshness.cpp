/*
 * Judges whether the newest known draw lags behind the draw calendar, and converts between later
 * draw times and issue numbers. newestDatedDraw supplies the anchor, an issue with its day, that
 * the other functions count from. issueCountedFrom and dayOfIssueCountedFrom are inverse counts
 * over draw days, within the anchor's year or from the start of a later one.
 */
#include "core/DrawFreshness.h"

#include "core/DrawCalendar.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"

namespace {

// The n-th draw day (1 = the first) of `year`, or nothing when the year has fewer.
std::optional<std::int32_t> nthDrawDayOfYear(int year, int n)
{
    if (year < lottery::firstRealYear || year > lottery::lastRealYear || n < 1 ||
        n > lottery::maxDrawsPerYear)
        return std::nullopt;
    int seen = 0;
    // The && order matters: seen grows only on draw days. The loop ends when the year changes,
    // which leaves n unreached.
    for (std::int64_t index = dayIndex(year * 10000 + 101); dayFromIndex(index) / 10000 == year; ++index)
        if (isDrawWeekday(weekdayOfDayIndex(index)) && ++seen == n)
            return dayFromIndex(index);
    return std::nullopt;
}

} // namespace

std::int32_t dueDrawDay(std::int64_t now)
{
    // Moving the clock back by the grace makes a 21:30 draw due from 00:30 the next day.
    return beijingDayOf(lastDrawTimeAtOrBefore(now - resultGraceSeconds));
}

std::optional<CDatedDraw> newestDatedDraw(const std::vector<DrawRecord>& draws,
                                          const std::vector<WinnerRecord>& winners)
{
    if (draws.empty() || winners.empty() || winners.front()[record::drawIssue] != draws.front()[record::drawIssue])
        return std::nullopt;
    const std::int32_t day = winners.front()[record::winnerOpenDay];
    if (!isRealDay(day))
        return std::nullopt;
    return CDatedDraw{draws.front()[record::drawIssue], day};
}

bool isBehindCalendar(const CDatedDraw& newest, std::int64_t now)
{
    return newest.day < dueDrawDay(now);
}

std::optional<std::int32_t> issueCountedFrom(const CDatedDraw& newest, std::int64_t drawTime)
{
    // The day is checked before it is converted to a time; drawTimeAtOrAfter serves only as a
    // range test here.
    if (!isRealDay(newest.day) || drawTime <= beijingDrawTime(newest.day) || !drawTimeAtOrAfter(drawTime))
        return std::nullopt;
    const std::int32_t day = beijingDayOf(drawTime);
    const int year = day / 10000;
    if (year != newest.day / 10000)
        return shortIssue(year, drawDaysOfYearUpTo(day));
    // Only the difference of the two counts is added, so numbering that already lags the calendar
    // keeps its lag: issue 26090 on the year's 95th draw day makes the 97th 26092.
    return newest.issue + drawDaysOfYearUpTo(day) - drawDaysOfYearUpTo(newest.day);
}

std::optional<std::int32_t> dayOfIssueCountedFrom(const CDatedDraw& newest, std::int32_t issue)
{
    if (!isRealDay(newest.day) || issue <= newest.issue)
        return std::nullopt;
    const int year = newest.day / 10000;
    if (issueYear(issue) == issueYear(newest.issue))
        return nthDrawDayOfYear(year, drawDaysOfYearUpTo(newest.day) + issue - newest.issue);
    // Numbering restarts each year, so next year's issue number is itself the rank of its draw
    // day.
    if (issueYear(issue) == issueYear(shortIssue(year + 1, 0)))
        return nthDrawDayOfYear(year + 1, issueCount(issue));
    return std::nullopt;
}
