// The figures of one walk-forward backtest: what the tool prints, writes as JSON and charts, and
// what the data server publishes. Plain values; every figure can be rebuilt from its JSON, and
// the JSON's per-target tickets let anyone score the run again.
#pragma once

#include "core/LotteryRules.h"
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

using PrizeCounts = std::array<std::int64_t, lottery::prizeLevels>;

// A mean with its 95 % confidence interval, clipped to the values that are possible; low ==
// high == value when it has none.
struct CInterval {
    double value = 0;
    double low = 0;
    double high = 0;
};

// Where a figure of random tickets on the run's draws lies: 2.5 %, 50 % and 97.5 % of the
// simulated null runs.
struct CNullRange {
    double low = 0;
    double median = 0;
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

// The one-sided tests of one picker against simulated null runs: each target draw replaced by a
// uniform random draw and the same tickets scored, the five tickets of a draw kept together.
// A p-value is the share of null runs at least as good as the run (counting the run itself).
struct CNullTests {
    int simulations = 0; // 0: not run
    double redPValue = 1;
    double bluePValue = 1;
    double redAdjusted = 1; // Holm's correction for the red and blue tests together
    double blueAdjusted = 1;
    double fairReturnPValue = 1;
    std::array<double, lottery::prizeLevels> prizePValues{1, 1, 1, 1, 1, 1}; // count at least as high
    double redMeanSpread = 0; // standard deviation of the mean red hits over the null runs
    CNullRange fairReturn;    // return from the 3rd to 6th prizes of random draws on these tickets
};

// The hits of one way of picking tickets over the run's draws.
struct CPickerFigures {
    CInterval meanRedHits;  // per ticket, by-draw blocks
    CInterval blueHitRate;  // share of tickets, by-draw blocks
    RedHitCounts redHits{}; // tickets with 0 to 6 red hits
    CFitTest fit;
    CNullTests tests;
    PrizeCounts prizes{};             // tickets that won 1st to 6th
    std::vector<CTopPrize> topPrizes; // every 1st and 2nd prize
    std::int64_t spentYuan = 0;
    std::int64_t wonYuan = 0;     // prizes of known amount
    std::int64_t fairWonYuan = 0; // of that, from the 3rd to 6th prizes
    std::int64_t unknownAmountWins = 0;
    double returnPerYuan = 0;             // won / spent
    double fairReturnPerYuan = 0;         // fairWon / spent
    std::vector<double> cumulativeReturn; // won / spent after each draw of the run, in order
};

// What uniform random tickets give, worked out exactly.
struct CExactBaseline {
    RedHitShares redHitProbabilities{}; // hypergeometric: 6 drawn of 33
    double meanRedHits = 0;                                           // 36 / 33
    double blueHitRate = 0;                                           // 1 / 16
    std::array<double, lottery::prizeLevels> prizeProbabilities{};
    double returnPerYuan = 0;     // expected, over the run's draws and their prize amounts
    double fairReturnPerYuan = 0; // the same from the 3rd to 6th prizes only
};

// How the predictor spreads its picks.
struct CDiversity {
    std::array<std::int64_t, lottery::blueMax> blues{}; // predictions of blue 1 to 16
    std::array<std::int64_t, lottery::redMax> reds{};   // predictions holding red 1 to 33
    std::int64_t distinctTickets = 0;
    std::int64_t drawsWithOneTicket = 0; // draws whose five predictions were all the same
};

// Six reds (ascending) and a blue: a ticket or a draw.
struct CBacktestTicket {
    RedNumbers reds{};
    std::int32_t blue = 0;
    bool operator==(const CBacktestTicket&) const = default;
};

// One target draw with everything needed to score it again.
struct CTargetTickets {
    std::int32_t issue = 0; // yyyynnn
    CBacktestTicket draw;
    std::array<std::int64_t, lottery::prizeLevels> prizes{}; // published amounts; 0 where none
    std::array<CBacktestTicket, backtest::passesPerDraw> predictor{};
    std::array<CBacktestTicket, backtest::passesPerDraw> random{};
    bool operator==(const CTargetTickets&) const = default;
};

// A part of a run split across machines: shard `shard` of `shards`, over the whole range below.
struct CShard {
    int shard = 0; // 1 to shards; 0: the report is whole
    int shards = 0;
    std::int32_t wholeFirstIssue = 0;
    std::int32_t wholeLastIssue = 0;
    std::int64_t wholeDraws = 0;
};

// The headline figures of one seed, for the spread across seeds.
struct CSeedFigures {
    std::uint64_t seed = 0;
    double meanRedHits = 0;
    double blueHitRate = 0;
    double fairReturnPerYuan = 0;
    double redPValue = 1;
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
    std::int64_t drawsWithTopAmounts = 0;   // of them, with a published 1st or 2nd prize amount
    CShard part;
    CExactBaseline exact;
    CPickerFigures predictor;
    CPickerFigures random;
    CDiversity diversity;
    std::vector<CSeedFigures> seeds;     // with --seeds: every seed's figures, this one's first
    std::vector<CTargetTickets> targets; // empty when read for the figures only
};
