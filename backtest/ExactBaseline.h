// The exact random baseline: what a uniform random ticket scores against a draw. Red hits are
// hypergeometric (the 6 drawn of 33 against the 6 picked), the blue hits 1 in 16, independently.
//
// The fair money baseline leaves out the 1st and 2nd prizes: a run of even 17 280 tickets wins
// one with a probability of under 2 %, so the expectation with them is a figure that random
// runs almost never reach (their median return lies near the fair one).
#pragma once

#include "backtest/BacktestReport.h"
#include "core/PrizeTable.h"

#include <array>
#include <vector>

// P(k red hits), k = 0 to 6: C(6, k) C(27, 6 - k) / C(33, 6).
RedHitShares redHitProbabilities();

// P(level 1 to 6) of one random ticket.
std::array<double, lottery::prizeLevels> prizeProbabilities();

// The baseline over the given draws' prize amounts (one entry per target draw); a 1st or 2nd
// prize without a published amount counts 0 yuan, as it does for the tickets.
CExactBaseline exactBaseline(const std::vector<DrawPrizeAmounts>& targets);

// True for the 3rd to 6th prizes, those the fair return counts.
bool isFairLevel(int level);
