// The backtest report for people: the table the tool prints and the plain-language verdict.
#pragma once

#include "backtest/BacktestReport.h"

#include <string>
#include <vector>

// What the figures mean, one sentence a line: red hits, blue hits, the red-hit distribution,
// the money, the spread of the picks, and the answer in plain words.
std::vector<std::string> verdictLines(const CBacktestReport& report);

// The whole report as a text table for a terminal, verdict included.
std::string reportTable(const CBacktestReport& report);

// "2024078" of the issue yyyynnn.
std::string issueText(std::int32_t issue);

// The most often predicted blue (the lowest among equals) and its share of the predictions.
int topBlue(const CDiversity& diversity);
double topBlueShare(const CDiversity& diversity, std::int64_t tickets);
