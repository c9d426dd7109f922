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

// printf into a string, of any length.
std::string formatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The words of the verdicts in one language: `tooFew` takes the minimum of draws (%d), `better`
// and `notDistinguishable` the p-value (%.4f).
struct CVerdictWords {
    const char* tooFew;
    const char* noWidth; // too few, said of an interval or a null range without width
    const char* better;
    const char* worse;
    const char* notDistinguishable;
};
std::string verdictText(Verdict verdict, const CVerdictWords& words, double pValue, bool noWidth);

// True when a run of enough draws has an interval or range from `low` to `high` without width:
// that, not the draws, is why there is no verdict.
bool hasNoWidth(const CBacktestReport& report, double low, double high);

// "1.0909 [1.0801, 1.1017]": the value and its bounds, each times `scale` through `pattern`.
std::string intervalText(const CInterval& value, const char* pattern, double scale);

// 1st and 2nd prizes that the run's tickets expect.
double expectedTopPrizes(const CBacktestReport& report);

// The most often predicted blue (the lowest among equals) and its share of the predictions.
int topBlue(const CDiversity& diversity);
double topBlueShare(const CDiversity& diversity, std::int64_t tickets);
