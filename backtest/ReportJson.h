// The backtest report as JSON (nlohmann-json): written by the tool, read back and checked by the
// data server before it stores one. Keys keep their order, so the same report is the same bytes.
#pragma once

#include "backtest/BacktestReport.h"

#include <optional>
#include <string>
#include <string_view>

// The whole report, indented, ending in a newline; the targets' tickets (one line each) unless
// `withTargets` is false or the report holds none.
std::string reportToJson(const CBacktestReport& report, bool withTargets = true);

// The report in `text`; nothing when it is not valid JSON, lacks a figure, or holds one of the
// wrong type or out of its range (why in `problem`). The targets' tickets are read and checked
// only `withTargets`; the figures alone are what a page needs.
std::optional<CBacktestReport> reportFromJson(std::string_view text, std::string* problem = nullptr,
                                              bool withTargets = false);
