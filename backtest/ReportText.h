// The backtest report for people: the table the tool prints and the plain-language verdict.
#pragma once

#include "backtest/BacktestReport.h"
#include "backtest/Verdicts.h"

#include <string>
#include <vector>

// What the figures mean, one sentence a line: red hits, blue hits, the red-hit distribution,
// the money, the power, the spread of the picks, and the answer in plain words.
std::vector<std::string> verdictLines(const CBacktestReport& report);

// The whole report as a text table for a terminal, verdict included.
std::string reportTable(const CBacktestReport& report);

// printf into a string (at most 511 bytes).
std::string formatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// "1.0909 [1.0801, 1.1017]": the value and its bounds, each times `scale` through `pattern`.
std::string intervalText(const CInterval& value, const char* pattern, double scale);

// 1st and 2nd prizes that the run's tickets expect.
double expectedTopPrizes(const CBacktestReport& report);

// The most often predicted blue (the lowest among equals) and its share of the predictions.
int topBlue(const CDiversity& diversity);
double topBlueShare(const CDiversity& diversity, std::int64_t tickets);

