// The two charts of a backtest report as one SVG image: the red-hit distribution of the
// predictor beside the exact random one, and the cumulative return per yuan over the run's
// draws, predictor beside the random picker. Written by hand: two bar groups and two lines need
// no library. Every text is escaped.
#pragma once

#include "backtest/BacktestReport.h"
#include "core/MarkupText.h"

#include <string>
#include <string_view>

// The language of the charts' titles and labels: the tool's own file in English, the published
// page's in Chinese.
enum class ChartLanguage { english, chinese };

// An <svg> element that stands alone as a file and inside an HTML page.
std::string reportSvg(const CBacktestReport& report, ChartLanguage language = ChartLanguage::english);
