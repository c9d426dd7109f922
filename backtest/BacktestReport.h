// The figures of one walk-forward backtest: what the tool prints, writes as JSON and charts, and
// what the data server publishes. Plain values; every figure can be rebuilt from its JSON.
#pragma once

#include "core/PrizeTable.h"
#include "core/TicketScore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backtest {
inline constexpr int passesPerDraw = 5; // the passes of one prediction request
} // namespace backtest

// A mean with its 95 % confidence interval; low == high == value when it has none.
struct CInterval {
    double value = 0;
    double low = 0;
    double high = 0;
};

// Pearson's chi-square of the red-hit counts against the exact probabilities.
struct CFitTest {
    bool done = false;    // false when the tickets are too few for any test
    double statistic = 0; // chi-square
    int degrees = 0;      // bins - 1
    int pooledFrom = lottery::redHitKinds; // hits from this number up form one bin (7: none pooled)
    double pValue = 1;    // share of simulated null runs at least as far from the baseline
    int simulations = 0;  // null runs behind the p-value
};

// A 1st or 2nd prize won in the run; its amount is unknown when the history has none.
struct CTopPrize {
    std::int32_t issue = 0; // yyyynnn
    int level = 0;
    std::optional<std::int64_t> yuan;
};

// The hits of one way of picking tickets over the run's draws.
struct CPickerFigures {
    CInterval meanRedHits;                 // per ticket, by-draw blocks
    CInterval blueHitRate;                 // share of tickets, by-draw blocks
    RedHitCounts redHits{};                // tickets with 0 to 6 red hits
    CFitTest fit;
    std::array<std::int64_t, lottery::prizeLevels> prizes{}; // tickets that won 1st to 6th
    std::vector<CTopPrize> topPrizes;                         // every 1st and 2nd prize
    std::int64_t spentYuan = 0;
    std::int64_t wonYuan = 0; // prizes of known amount
    std::int64_t unknownAmountWins = 0;
    CInterval returnPerYuan;              // won / spent, by-draw blocks
    std::vector<double> cumulativeReturn; // won / spent after each draw of the run, in order
};

// What uniform random tickets give, worked out exactly.
struct CExactBaseline {
    RedHitShares redHitProbabilities{}; // hypergeometric: 6 drawn of 33, 6 picked
    double meanRedHits = 0;             // 36 / 33
    double blueHitRate = 0;             // 1 / 16
    std::array<double, lottery::prizeLevels> prizeProbabilities{};
    double returnPerYuan = 0; // expected, over the run's draws and their prize amounts
};

// How the predictor spreads its picks.
struct CDiversity {
    std::array<std::int64_t, lottery::blueMax> blues{}; // predictions of blue 1 to 16
    std::array<std::int64_t, lottery::redMax> reds{};   // predictions holding red 1 to 33
    std::int64_t distinctTickets = 0;
    std::int64_t drawsWithOneTicket = 0; // draws whose five predictions were all the same
};

struct CBacktestReport {
    std::string version; // of the tool
    std::uint64_t seed = 0;
    std::string command;         // reproduces the report
    std::int32_t firstIssue = 0; // yyyynnn, both included
    std::int32_t lastIssue = 0;
    std::int64_t draws = 0;   // target draws
    std::int64_t tickets = 0; // draws * passes per draw
    std::int64_t historyDraws = 0;
    std::int64_t drawsWithPrizeAmounts = 0; // of the target draws
    CExactBaseline exact;
    CPickerFigures predictor;
    CPickerFigures random;
    CDiversity diversity;
};

// Where an interval lies against a baseline.
enum class Verdict { better, noBetter, worse };
Verdict verdictOf(const CInterval& interval, double baseline);
