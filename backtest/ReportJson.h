// The backtest report as JSON (nlohmann-json): written by the tool, read back and checked by the
// data server before it stores one. Keys keep their order, so the same report is the same bytes.
#pragma once

#include "backtest/BacktestReport.h"

#include <optional>
#include <string>
#include <string_view>

// The whole report, indented, ending in a newline.
std::string reportToJson(const CBacktestReport& report);

// The report in `text`; nothing when it is not valid JSON, lacks a figure, or holds one of the
// wrong type or out of its range (why in `problem`).
std::optional<CBacktestReport> reportFromJson(std::string_view text, std::string* problem = nullptr);
