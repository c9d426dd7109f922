// The draw calendar as the lottery keeps it, in Beijing time (UTC+8 all year: China keeps no
// summer time), whatever time zone the server machine is set to. Draws are on Tuesday, Thursday
// and Sunday at 21:30.
#pragma once

#include <cstdint>

inline constexpr std::int64_t beijingUtcOffset = 8 * 3600;

// 21:30 Beijing time on the real day yyyymmdd, in seconds since 1970.
std::int64_t beijingDrawTime(std::int32_t day);

// The Beijing calendar day yyyymmdd of a time.
std::int32_t beijingDayOf(std::int64_t time);

// The draw time at or before `time`, and the first one after it.
std::int64_t lastDrawTimeAtOrBefore(std::int64_t time);
std::int64_t firstDrawTimeAfter(std::int64_t time);

// How many draw days its year has from 1 January up to and including the real day yyyymmdd: the
// n-th draw of a year cannot fall on a day where this is below n.
int drawDaysOfYearUpTo(std::int32_t day);
