// A ticket's score against a draw: how many of its reds were drawn and whether its blue was.
// Tickets are scored as sets of reds (bit r for red r), so that one score is a popcount: the
// backtest scores millions of them.
#pragma once

#include "core/LotteryRules.h"
#include "core/Records.h"

#include <array>
#include <cstdint>

namespace lottery {
// A red-hit histogram counts tickets with 0 to 6 red hits.
inline constexpr int redHitKinds = redsPerDraw + 1;
} // namespace lottery

// Tickets with 0 to 6 red hits, and the share or probability of each.
using RedHitCounts = std::array<std::int64_t, lottery::redHitKinds>;
using RedHitShares = std::array<double, lottery::redHitKinds>;

// One ticket or draw: its reds as a set and its blue.
struct CTicketMask {
    std::uint64_t reds = 0; // bit r for red r; numbers outside 1 to 33 are left out
    std::int32_t blue = 0;
};
static_assert(lottery::redMax < 64, "the reds fit one 64-bit set");

CTicketMask ticketMask(const RedNumbers& reds, std::int32_t blue);
// The numbers of a draw record and of a prediction record.
CTicketMask drawTicket(const DrawRecord& draw);
CTicketMask predictionTicket(const PredictionRecord& prediction);

struct CTicketScore {
    int reds = 0; // 0 to 6
    bool blue = false;
};

// The score of `ticket` against the draw `draw`.
CTicketScore scoreTicket(const CTicketMask& ticket, const CTicketMask& draw);
