// The lottery's calendar in Beijing time, whatever the machine's own time zone: draws on
// Tuesday, Thursday and Sunday at 21:30 (the draw days and time are in core/LotteryRules.h), the
// first draw of a calendar year is yy001. Beijing time is UTC+8 with no summer time (none since
// 1991, long before the first draw of this game), so it is a fixed offset here, not a zone
// database lookup. The program and the data server both keep their calendar here.
#pragma once

#include <cstdint>
#include <optional>

// 21:30 Beijing time on the real day yyyymmdd, in seconds since 1970.
std::int64_t beijingDrawTime(std::int32_t day);

// The Beijing calendar day yyyymmdd of a time, and the second of that day (0 to 86399).
std::int32_t beijingDayOf(std::int64_t time);
std::int64_t beijingSecondOfDay(std::int64_t time);

// The draw time at or before `time`, and the first one after it. For times of real days (the
// data server's clock); nothing is checked.
std::int64_t lastDrawTimeAtOrBefore(std::int64_t time);
std::int64_t firstDrawTimeAfter(std::int64_t time);

// How many draw days its year has from 1 January up to and including the real day yyyymmdd: the
// n-th draw of a year cannot fall on a day where this is below n.
int drawDaysOfYearUpTo(std::int32_t day);

// The first draw time (21:30:00 Beijing time on a draw day) at or after `seconds`: on a draw day
// up to 21:30:00 that evening's, from 21:30:01 on the next draw day's. For a clock that comes
// from outside (the feed's server time): nothing for a negative count or for one whose draw
// would fall after the last real day (31 December 2999, core/LotteryRules.h).
std::optional<std::int64_t> drawTimeAtOrAfter(std::int64_t seconds);

// The issue number of the draw at `drawTime` (a draw time) when the draw before it was `previous`
// (0: unknown). The first draw of a calendar year is yy001; a previous draw of another year than
// `drawTime`'s means the draw is its year's first; else it is previous + 1. Nothing when it
// cannot be known (no previous draw and not the year's first draw day, previous at the end of
// the range, or a draw time outside what drawTimeAtOrAfter gives).
std::optional<std::int32_t> issueOfDrawAfter(std::int32_t previous, std::int64_t drawTime);
