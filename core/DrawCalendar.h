// The lottery's calendar as the machine's local time sees it (the draw days and time are in
// core/LotteryRules.h).
#pragma once

#include <cstdint>
#include <ctime>

// Local calendar time of a count of seconds since 1970; false for a negative count or one the
// time zone rules cannot convert.
bool toLocalTime(std::int64_t seconds, std::tm& out);

// Days from a local weekday (0 = Sunday) to the next draw day: 1 from Monday, Wednesday and
// Saturday, 2 from Friday, 0 on a draw day.
int daysToDrawDay(int weekday);
