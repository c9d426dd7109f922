#include "core/DrawCalendar.h"

#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"

#include <limits>

namespace {

constexpr std::int64_t beijingUtcOffset = 8 * 3600;
constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t drawSecondOfDay = lottery::drawHour * 3600 + lottery::drawMinute * 60;

// Days since 1970-01-01 of the Beijing day of a time; floor division, so that times before 1970
// fall on the right day.
std::int64_t beijingDayIndex(std::int64_t time)
{
    const std::int64_t local = time + beijingUtcOffset;
    return local >= 0 ? local / secondsPerDay : -((-local + secondsPerDay - 1) / secondsPerDay);
}

// 21:30 Beijing time on the day with that index.
std::int64_t drawTimeOfDayIndex(std::int64_t index)
{
    return index * secondsPerDay + drawSecondOfDay - beijingUtcOffset;
}

bool isDrawDayIndex(std::int64_t index)
{
    return isDrawWeekday(weekdayOfDayIndex(index));
}

// Draw days among the days with index first up to, not including, end.
int drawDaysBetween(std::int64_t first, std::int64_t end)
{
    int count = 0;
    for (std::int64_t index = first; index < end; ++index)
        count += isDrawDayIndex(index) ? 1 : 0;
    return count;
}

std::int64_t firstDayIndexOfYear(std::int32_t day)
{
    return dayIndex(day / 10000 * 10000 + 101);
}

// The last draw time drawTimeAtOrAfter gives: the last draw of the last real day's year.
std::int64_t lastCheckedDrawTime()
{
    static const std::int64_t last = lastDrawTimeAtOrBefore(beijingDrawTime(lottery::lastRealDay));
    return last;
}

} // namespace

std::int64_t beijingDrawTime(std::int32_t day)
{
    return drawTimeOfDayIndex(dayIndex(day));
}

std::int32_t beijingDayOf(std::int64_t time)
{
    return dayFromIndex(beijingDayIndex(time));
}

std::int64_t beijingSecondOfDay(std::int64_t time)
{
    return time + beijingUtcOffset - beijingDayIndex(time) * secondsPerDay;
}

// A draw day comes at least every third day, so each search ends within a few days.
std::int64_t lastDrawTimeAtOrBefore(std::int64_t time)
{
    std::int64_t index = beijingDayIndex(time);
    while (!isDrawDayIndex(index) || drawTimeOfDayIndex(index) > time)
        --index;
    return drawTimeOfDayIndex(index);
}

std::int64_t firstDrawTimeAfter(std::int64_t time)
{
    std::int64_t index = beijingDayIndex(time);
    while (!isDrawDayIndex(index) || drawTimeOfDayIndex(index) <= time)
        ++index;
    return drawTimeOfDayIndex(index);
}

int drawDaysOfYearUpTo(std::int32_t day)
{
    return drawDaysBetween(firstDayIndexOfYear(day), dayIndex(day) + 1);
}

std::optional<std::int64_t> drawTimeAtOrAfter(std::int64_t seconds)
{
    if (seconds < 0 || seconds > lastCheckedDrawTime())
        return std::nullopt;
    return firstDrawTimeAfter(seconds - 1);
}

std::optional<std::int32_t> issueOfDrawAfter(std::int32_t previous, std::int64_t drawTime)
{
    if (drawTime < 0 || drawTime > lastCheckedDrawTime())
        return std::nullopt;
    const std::int32_t day = beijingDayOf(drawTime);
    const std::int32_t firstOfYear = shortIssue(day / 10000, 1);
    if (drawDaysBetween(firstDayIndexOfYear(day), dayIndex(day)) == 0)
        return firstOfYear; // no draw day before it in its year
    if (previous <= 0 || previous == std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    if (shortIssueYear(previous) != day / 10000 % 100)
        return firstOfYear; // the newest draw known is of an earlier year
    return previous + 1;
}
