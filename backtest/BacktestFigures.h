// From the predictions of a walk-forward to the report's figures: the predictor's hits and
// prizes, the same for a seeded uniform random picker with as many tickets on the same draws,
// the exact baseline, the goodness-of-fit tests and the spread of the predictions.
#pragma once

#include "backtest/BacktestHistory.h"
#include "backtest/BacktestReport.h"
#include "backtest/WalkForward.h"
#include "core/TicketScore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
