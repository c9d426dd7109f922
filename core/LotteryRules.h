// The lottery's rules, written once: six distinct reds from 1 to 33, one blue from 1 to 16,
// draws on Tuesday, Thursday and Sunday at 21:30 Beijing time (the calendar is in
// core/DrawCalendar.h, issue numbers in core/IssueNumbers.h, scores and prizes in
// core/TicketScore.h and core/PrizeTable.h); and calendar days held as yyyymmdd.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>

namespace lottery {
inline constexpr int redMax = 33;     // reds run from 1 to 33
inline constexpr int blueMax = 16;    // the blue from 1 to 16
inline constexpr int redsPerDraw = 6; // six distinct reds and one blue make a ticket
inline constexpr int drawHour = 21;   // draws at 21:30 Beijing time
inline constexpr int drawMinute = 30;
inline constexpr int redGroupSize = 11;    // the reds fall in three groups of eleven, the blues in two
inline constexpr int blueGroupSize = 8;    // of eight (a trend chart's heavier lines)
inline constexpr int historyWindow = 10;   // the user's newest predictions shown and checked
inline constexpr int firstRealYear = 1900; // the years a day yyyymmdd may have
inline constexpr int lastRealYear = 2999;
inline constexpr std::int32_t lastRealDay = lastRealYear * 10000 + 1231;
static_assert(redMax % redGroupSize == 0 && blueMax % blueGroupSize == 0, "groups fill their ranges");
} // namespace lottery

// The six reds of a ticket or a draw.
using RedNumbers = std::array<std::int32_t, lottery::redsPerDraw>;

// True for a real Gregorian date yyyymmdd with a year from firstRealYear to lastRealYear.
bool isRealDay(std::int32_t day);

// Days since 1970-01-01 of a real day, and back.
std::int64_t dayIndex(std::int32_t day);
std::int32_t dayFromIndex(std::int64_t index);

// 0 for Sunday up to 6 for Saturday, of a day and of a day's index.
int weekdayOfDay(std::int32_t day);
int weekdayOfDayIndex(std::int64_t index);
// Tuesday, Thursday and Sunday.
bool isDrawWeekday(int weekday);

// Null when the numbers make a valid ticket, else a short reason.
const char* numbersProblem(const RedNumbers& reds, std::int32_t blue);

// The local day yyyymmdd of a time; 0 when it cannot be converted.
std::int32_t localDayOf(std::int64_t time);

// The day yyyymmdd of a calendar time.
std::int32_t dayOfCalendarTime(const std::tm& time);
