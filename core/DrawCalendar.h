// The lottery's calendar: draws on Tuesday, Thursday and Sunday at 21:30 Beijing time, whatever
// the machine's own time zone (the draw days and time are in core/LotteryRules.h). Beijing time is UTC+8 with
// no summer time (none since 1991, long before the first draw of this game), so it is a fixed offset here,
// not a zone database lookup.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

// Beijing calendar time of a count of seconds since 1970; false for a negative count.
bool toBeijingTime(std::int64_t seconds, std::tm& out);

// Days from a weekday (0 = Sunday) to the next draw day: 1 from Monday, Wednesday and Saturday,
// 2 from Friday, 0 on a draw day.
int daysToDrawDay(int weekday);

// The first draw time (21:30:00 Beijing time on a draw day) at or after `seconds`: on a draw day
// before 21:30 that evening, from 21:30:01 on the next draw day's. Nothing for a negative count
// or one too close to the end of the range.
std::optional<std::int64_t> drawTimeAtOrAfter(std::int64_t seconds);

// The issue number of the draw at `drawTime` (a draw time) when the draw before it was `previous`
// (0: unknown). The first draw of a calendar year is yy001; a previous draw of another year than
// `drawTime`'s means the draw is its year's first; else it is previous + 1. Nothing when it
// cannot be known (no previous draw and not the year's first draw day, or previous at the end
// of the range).
std::optional<std::int32_t> issueOfDrawAfter(std::int32_t previous, std::int64_t drawTime);
