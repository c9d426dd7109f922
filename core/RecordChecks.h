// Which values from outside (the feed) the program believes: a draw or a prediction whose numbers
// cannot be a ticket, whose issue cannot be a draw's, or a server clock outside the years the
// calendar knows, is not shown and not used.
#pragma once

#include "core/IssueNumbers.h"
#include "core/Records.h"

#include <cstdint>

namespace lottery {
// The first year of this game's draws; no clock or draw before it is real.
inline constexpr int firstGameYear = 2003;
} // namespace lottery

// A feed issue yy*1000+n: 1 <= n <= maxDrawsPerYear and yy from 0 to 99 (the short form has no
// century). -1, 0, 14000, 14160 and 2147483647 are not.
bool isPlausibleIssue(std::int32_t issue);

// A draw with a plausible issue, six distinct reds from 1 to 33 and a blue from 1 to 16.
bool isPlausibleDraw(const DrawRecord& draw);

// A prediction made on a real day, for a plausible issue, with numbers that make a ticket.
bool isPlausiblePrediction(const PredictionRecord& prediction);

// A server clock from 1 January of firstGameYear (UTC) up to the end of lastRealYear: later the
// calendar has no draw day, earlier no draw of this game existed.
bool isPlausibleServerTime(std::int64_t seconds);
