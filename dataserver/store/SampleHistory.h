// A generated draw history for a server that has no real results yet: a draw every Tuesday,
// Thursday and Sunday at 21:30 Beijing time (the calendar of core/DrawCalendar.h), issue
// numbers from 001 each year, plausible numbers, jackpot results and pool. The same issue always
// gets the same numbers, so a history extended later agrees with the one made first.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <cstdint>
#include <vector>

// The sample history up to `now`: every draw since 1 January two years before, oldest first.
std::vector<CStoredDraw> sampleHistory(std::int64_t now);

// The sample draws whose draw time lies after `after` and not after `now`, oldest first.
std::vector<CStoredDraw> sampleDrawsBetween(std::int64_t after, std::int64_t now);

// The sample prize pool after a draw.
std::int64_t samplePool(std::int32_t issue);

// The one notice a sample history is served with; its build is above the program's 140223.
CNotice sampleNotice(const std::string& url);
