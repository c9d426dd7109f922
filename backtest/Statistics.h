// The statistics of the report.
//
// Intervals are by draw blocks: the five predictions of one draw come from the same history
// and are scored against the same draw, so they are not independent. Each draw gives one value
// (the mean over its tickets); the interval is that mean of draw values +- t(0.975, n - 1) times
// their standard error, clipped to what the value can be. Draws are independent of the history
// before them, so the draw values are too.
//
// The goodness-of-fit test is Pearson's chi-square of the red-hit counts against the
// hypergeometric probabilities, with the top categories pooled until each bin expects at least
// 5 tickets. Its p-value, and those of the one-sided tests, come from simulated null runs (each
// target draw replaced by a uniform random draw, the same tickets scored), which keeps the five
// tickets of a draw together; the textbook distributions would take them as independent.
#pragma once

#include "backtest/BacktestReport.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Mean of the values with its 95 % interval clipped to [lowest, highest]; no interval
// (low == high == mean) for fewer than two values.
CInterval blockInterval(const std::vector<double>& drawValues, double lowest, double highest);

// The 0.975 quantile of Student's t with `degrees` degrees of freedom (at least 1).
double studentT975(int degrees);

// Holm's step-down correction of two p-values: the smaller times 2, the larger no smaller than
// that; both at most 1.
std::pair<double, double> holm(double first, double second);

// The share of null runs at least as high as the run, counting the run itself as one of them:
// (at least as high + 1) / (runs + 1).
double upperTailPValue(const std::vector<std::int64_t>& simulated, std::int64_t observed);

// 2.5 %, 50 % and 97.5 % of the values (sorted in place), each as value / divisor.
CNullRange nullRange(std::vector<std::int64_t>& values, double divisor);

// The bins of the test: hits from `pooledFrom` up form the last bin. Fewer than two bins (too
// few tickets for any test) gives pooledFrom 0.
struct CFitBins {
    int pooledFrom = 0;
    int bins = 0;
    RedHitShares expected{}; // per bin
};
CFitBins fitBins(const RedHitShares& probabilities, std::int64_t tickets);

// Pearson's statistic of `counts` (tickets with 0 to 6 hits) over the bins.
double chiSquare(const CFitBins& bins, const RedHitCounts& counts);
