#include "core/DrawCalendar.h"

bool toLocalTime(std::int64_t seconds, std::tm& out)
{
    if (seconds < 0)
        return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

int daysToDrawDay(int weekday)
{
    switch (weekday) {
    case 1: // Monday
    case 3: // Wednesday
    case 6: // Saturday
        return 1;
    case 5: // Friday
        return 2;
    default: // Tuesday, Thursday, Sunday
        return 0;
    }
}
