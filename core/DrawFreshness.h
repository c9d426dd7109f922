// How current the draws of a feed are, by the draw calendar in Beijing time: the result of a draw
// is normally published within the hour, so one still missing some hours after its draw time
// means the data is behind. Also the issue numbers counted on from a dated draw by the calendar,
// which are sure while the data is current and a guess (pauses of the lottery are not known)
// while it is behind.
#pragma once

#include "core/Records.h"

#include <cstdint>
#include <optional>
#include <vector>

// After this long past its draw time, a missing result is overdue (the data server's freshness
// check uses the same).
inline constexpr std::int64_t resultGraceSeconds = 3 * 3600;

// The newest draw day whose result should be known at `now`.
std::int32_t dueDrawDay(std::int64_t now);

// A draw's issue number with the real day yyyymmdd it was drawn on.
struct CDatedDraw {
    std::int32_t issue = 0;
    std::int32_t day = 0;
};

// The newest draw of a feed with its day: draws and jackpot results pair by position, so the
// first draw's day is the `openday` of the first result when that is for the same issue. Nothing
// without draws, or when the day is missing or not a real day.
std::optional<CDatedDraw> newestDatedDraw(const std::vector<DrawRecord>& draws,
                                          const std::vector<WinnerRecord>& winners);

// True when a draw after `newest` should have been published by `now`.
bool isBehindCalendar(const CDatedDraw& newest, std::int64_t now);

// The issue of the draw at `drawTime` counted on from `newest`: its number plus the draw days
// after its day up to drawTime's day when both are of one year, else the draw days of
// drawTime's year up to it. Nothing for a draw time at or before the newest draw's, or outside
// the calendar.
std::optional<std::int32_t> issueCountedFrom(const CDatedDraw& newest, std::int64_t drawTime);

// The day a later issue falls on by the same count (of newest's year or the next); nothing for
// an issue at or before the newest or one the count cannot reach.
std::optional<std::int32_t> dayOfIssueCountedFrom(const CDatedDraw& newest, std::int32_t issue);
