// From the predictions of a walk-forward to the report's figures: the predictor's hits and
// prizes, the same for a seeded uniform random picker with as many tickets on the same draws,
// the exact baseline, the goodness-of-fit tests and the spread of the predictions.
#pragma once

#include "backtest/BacktestHistory.h"
#include "backtest/BacktestReport.h"
#include "backtest/WalkForward.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One ticket as a set of reds (bit r for red r) and its blue.
struct CTicketMask {
    std::uint64_t reds = 0;
    std::int32_t blue = 0;
};
CTicketMask ticketMask(const std::array<std::int32_t, 6>& reds, std::int32_t blue);
CTicketMask drawMask(const DrawRecord& draw);

// Null runs behind each goodness-of-fit p-value.
inline constexpr int fitSimulations = 9999;

struct CFiguresInput {
    const std::vector<CBacktestDraw>* history = nullptr;
    CWalkForwardPlan plan;                    // the targets and the seed
    const CWalkForwardResult* walk = nullptr; // complete
    std::string version;
    std::string command;
    int simulations = fitSimulations;
};

// All figures. The same input gives the same report for any thread count.
CBacktestReport backtestFigures(const CFiguresInput& input);

// The random picker's ticket `ticket` for the target draw `issue`.
CTicketMask randomTicket(std::uint64_t seed, std::int32_t issue, int ticket);
