#include "core/DrawCalendar.h"

#include "core/LotteryRules.h"

bool toLocalTime(std::int64_t seconds, std::tm& out)
{
    if (seconds < 0)
        return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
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
