#include "core/DrawCalendar.h"

#include "core/LotteryRules.h"

#include <limits>

namespace {

constexpr std::int64_t beijingOffset = 8 * 3600;
constexpr std::int64_t drawSecondOfDay = lottery::drawHour * 3600 + lottery::drawMinute * 60;
constexpr std::int64_t secondsPerDay = 86400;

// No draw day lies between 1 January and the day `day` (a draw day) of the same year.
bool isFirstDrawDayOfYear(const std::tm& day)
{
    const int weekdayOfFirst = ((day.tm_wday - day.tm_yday) % 7 + 7) % 7;
    for (int d = 0; d < day.tm_yday; ++d)
        if (isDrawWeekday((weekdayOfFirst + d) % 7))
            return false;
    return true;
}

} // namespace

bool toBeijingTime(std::int64_t seconds, std::tm& out)
{
    if (seconds < 0 || seconds > std::numeric_limits<std::int64_t>::max() - beijingOffset)
        return false;
    const std::time_t t = static_cast<std::time_t>(seconds + beijingOffset);
    return gmtime_r(&t, &out) != nullptr;
}

int daysToDrawDay(int weekday)
{
    if (weekday < 0 || weekday > 6)
        return 0;
    int days = 0;
    while (!isDrawWeekday((weekday + days) % 7))
        ++days;
    return days;
}

std::optional<std::int64_t> drawTimeAtOrAfter(std::int64_t seconds)
{
    std::tm day{};
    if (seconds > std::numeric_limits<std::int64_t>::max() - 4 * secondsPerDay ||
        !toBeijingTime(seconds, day))
        return std::nullopt;
    // Seconds since 1970 are whole days plus the time of day, in Beijing time as in any fixed offset.
    const std::int64_t local = seconds + beijingOffset;
    const std::int64_t midnight = local - local % secondsPerDay;
    int weekday = day.tm_wday;
    std::int64_t candidate = midnight + drawSecondOfDay;
    if (!isDrawWeekday(weekday) || candidate < local) {
        if (isDrawWeekday(weekday)) { // tonight's draw is over: from tomorrow on
            candidate += secondsPerDay;
            weekday = (weekday + 1) % 7;
        }
        candidate += daysToDrawDay(weekday) * secondsPerDay;
    }
    return candidate - beijingOffset;
}

std::optional<std::int32_t> issueOfDrawAfter(std::int32_t previous, std::int64_t drawTime)
{
    std::tm day{};
    if (!toBeijingTime(drawTime, day))
        return std::nullopt;
    const std::int32_t year = (day.tm_year + 1900) % 100;
    const std::int32_t firstOfYear = feedIssue(day.tm_year + 1900, 1);
    if (isFirstDrawDayOfYear(day))
        return firstOfYear;
    if (previous <= 0 || previous == std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    if (previous / 1000 % 100 != year)
        return firstOfYear; // the newest draw known is of an earlier year
    return previous + 1;
}
