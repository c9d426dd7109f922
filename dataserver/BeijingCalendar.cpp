/*
 * Shifts times by the fixed Beijing offset and counts whole days, so the machine's time zone plays
 * no part. Both searches walk day by day from the Beijing day of the given time.
 */
#include "dataserver/BeijingCalendar.h"

#include "core/LotteryRules.h"

namespace {

constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t drawTimeOfDay = lottery::drawHour * 3600 + lottery::drawMinute * 60;

// Floor division, so that times before 1970 fall on the right day.
std::int64_t daysSince1970(std::int64_t beijingSeconds)
{
    // For -1 this gives -((1 + 86399) / 86400) = -1, where plain division would give 0.
    return beijingSeconds >= 0 ? beijingSeconds / secondsPerDay
                               : -((-beijingSeconds + secondsPerDay - 1) / secondsPerDay);
}

} // namespace

std::int64_t beijingDrawTime(std::int32_t day)
{
    // 21:30 in Beijing is 13:30 UTC: 77400 - 28800 = 48600 seconds into the UTC day.
    return dayIndex(day) * secondsPerDay + drawTimeOfDay - beijingUtcOffset;
}

std::int32_t beijingDayOf(std::int64_t time)
{
    return dayFromIndex(daysSince1970(time + beijingUtcOffset));
}

std::int64_t lastDrawTimeAtOrBefore(std::int64_t time)
{
    std::int64_t index = daysSince1970(time + beijingUtcOffset);
    for (int i = 0; i < 8; ++i, --index) {
        const std::int32_t day = dayFromIndex(index);
        // Before 21:30 on a draw day the time test fails and the walk goes on to the previous
        // draw.
        if (isDrawWeekday(weekdayOfDay(day)) && beijingDrawTime(day) <= time)
            return beijingDrawTime(day);
    }
    return beijingDrawTime(dayFromIndex(index)); // not reached: a draw day comes every 3 days
}

std::int64_t firstDrawTimeAfter(std::int64_t time)
{
    std::int64_t index = daysSince1970(time + beijingUtcOffset);
    for (int i = 0; i < 8; ++i, ++index) {
        const std::int32_t day = dayFromIndex(index);
        // Strictly later, so at the very second of a draw that draw counts as the last one.
        if (isDrawWeekday(weekdayOfDay(day)) && beijingDrawTime(day) > time)
            return beijingDrawTime(day);
    }
    return beijingDrawTime(dayFromIndex(index)); // not reached
}

int drawDaysOfYearUpTo(std::int32_t day)
{
    // 20240711 gives 20240101.
    const std::int64_t first = dayIndex(day / 10000 * 10000 + 101);
    const std::int64_t last = dayIndex(day);
    int count = 0;
    for (std::int64_t index = first; index <= last; ++index)
        count += isDrawWeekday(weekdayOfDay(dayFromIndex(index))) ? 1 : 0;
    return count;
}
