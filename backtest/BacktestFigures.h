// From the tickets of a walk-forward to the report's figures: the predictor's hits and prizes,
// the same for a seeded uniform random picker with as many tickets on the same draws, the exact
// baseline, the tests against simulated null runs and the spread of the predictions.
//
// The figures depend only on the targets (each draw, its published amounts and both pickers'
// tickets), the seed and the number of null runs, so the targets of the shards of a run, put
// back together, give the figures of one whole run.
#pragma once

#include "backtest/BacktestHistory.h"
#include "backtest/BacktestReport.h"
#include "backtest/WalkForward.h"

#include <cstdint>
#include <string>
#include <vector>

// A ticket of the report as a set of reds and its blue.
CTicketMask ticketMask(const CBacktestTicket& ticket);

// Null runs behind each p-value.
inline constexpr int nullSimulations = 9999;

struct CFiguresInput {
    std::vector<CTargetTickets> targets; // in draw order
    std::uint64_t seed = 0;
    std::string version;
    std::string command;
    std::int64_t historyDraws = 0;
    CShard part;
    int simulations = nullSimulations;
    int threads = 1;
};

// All figures. The same input gives the same report for any thread count.
CBacktestReport backtestFigures(const CFiguresInput& input);

// The targets of a complete walk over `history`: draws, amounts and both pickers' tickets.
std::vector<CTargetTickets> walkTargets(const std::vector<CBacktestDraw>& history,
                                        const CWalkForwardPlan& plan, const CWalkForwardResult& walk);

// The random picker's ticket `ticket` for the target draw `issue`.
CBacktestTicket randomTicket(std::uint64_t seed, std::int32_t issue, int ticket);

// The headline figures of a report, for the spread across seeds.
CSeedFigures seedFigures(const CBacktestReport& report);
