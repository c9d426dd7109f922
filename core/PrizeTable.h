// The game's prize table: which (red hits, blue hit) wins which level, and what it pays.
//
//   level  hits needed        pays
//   1st    6 + blue           the draw's published jackpot (varies)
//   2nd    6                  the draw's published amount (varies)
//   3rd    5 + blue           3 000 yuan
//   4th    5, or 4 + blue     200 yuan
//   5th    4, or 3 + blue     10 yuan
//   6th    blue with 0 to 2   5 yuan
//
// A ticket costs 2 yuan. Where a draw's history gives its amounts, they count instead.
#pragma once

#include "core/TicketScore.h"

#include <array>
#include <cstdint>
#include <optional>

namespace lottery {
inline constexpr int prizeLevels = 6; // 1st to 6th
inline constexpr int ticketYuan = 2;
} // namespace lottery

// Published amounts of levels 1 to 6 of one draw; 0 where none is published.
using DrawPrizeAmounts = std::array<std::int64_t, lottery::prizeLevels>;

// The level won (1 to 6), or 0 for none.
int prizeLevel(int redHits, bool blueHit);
int prizeLevel(const CTicketScore& score);

// The fixed amount of levels 3 to 6; nothing for 1 and 2, whose amounts vary by draw.
std::optional<std::int64_t> fixedPrizeYuan(int level);

// What level `level` paid in a draw: its published amount, else the fixed one; nothing for a
// 1st or 2nd prize without a published amount.
std::optional<std::int64_t> prizeYuan(int level, const DrawPrizeAmounts& published);
