// The page of the latest published backtest (/backtest.html): what it means in plain words,
// the figures, both charts and the command that reproduced it. Every value is escaped.
#pragma once

#include "backtest/BacktestReport.h"

#include <optional>
#include <string>

// With no report, a page that says how an operator publishes one.
std::string backtestPage(const std::optional<CBacktestReport>& report);
