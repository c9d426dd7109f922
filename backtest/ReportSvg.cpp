/*
 * Draws two charts, one above the other, into a single string of SVG markup. reportSvg picks the
 * words and writes the frame, then places distributionChart at height 0 and returnChart one chart
 * height lower; both are put together from small helpers that each return finished elements. SVG's
 * y grows downwards, so heights are measured up from a chart's base line by subtraction. Later
 * elements paint over earlier ones, which makes the order of the appends the drawing order.
 */
#include "backtest/ReportSvg.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int width = 800;
constexpr int chartHeight = 320;
// What is left for the plot is 800 - 70 - 20 = 710 wide and 320 - 50 - 50 = 220 high. The left
// margin holds the axis figures, the top one title and legend, the bottom one the labels under the
// axis.
constexpr int left = 70, right = 20, top = 50, bottom = 50; // plot margins inside one chart
constexpr const char* predictorColour = "#c62828";
constexpr const char* randomColour = "#1565c0";
constexpr const char* exactColour = "#757575";
constexpr const char* fairColour = "#2e7d32";
// A line chart keeps at most this many points; a run of 3 500 draws needs no more to look right.
constexpr std::size_t maxLinePoints = 800;

// The charts' words, by language.
struct CChartWords {
    const char* hitsTitle;
    const char* predictor;
    const char* exactHits;
    const char* hitsAxis;
    const char* returnTitle;
    const char* randomPicker;
    const char* exactReturn;
    const char* fairReturn;
    const char* drawAxis;
    const char* title; // followed by the first and last issue
    const char* to;
};

// Filled by position: every field is a const char*, so two swapped lines still compile and show up
// only in the picture. Both tables must keep the order of CChartWords.
constexpr CChartWords englishWords = {
    "Red hits per ticket: predictor and exact random (share of tickets)",
    "predictor",
    "exact random (hypergeometric)",
    "red numbers hit",
    "Cumulative return per yuan spent, draw by draw",
    "random picker",
    "exact expectation",
    "3rd to 6th prizes",
    "target draw",
    "Quorvel backtest ",
    " to ",
};

constexpr CChartWords chineseWords = {
    "每注红球命中个数：预测与理论随机（占注数比例）",
    "预测",
    "理论随机（超几何分布）",
    "命中红球个数",
    "每投入 1 元的累计回报（逐期）",
    "随机选号",
    "理论期望",
    "三至六等奖",
    "目标期",
    "Quorvel 回测：第 ",
    " 期至第 ",
};

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// `y` is the baseline of the text, not its top. `text` is escaped here, so callers pass it raw;
// `anchor` goes in unescaped and must be one of SVG's own words.
std::string label(double x, double y, const std::string& text, const char* anchor = "middle", int size = 12)
{
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor +
           "\" font-size=\"" + std::to_string(size) + "\">" + markupEscape(text) + "</text>\n";
}

std::string rect(double x, double y, double w, double h, const char* fill)
{
    return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) + "\" height=\"" +
           number(h) + "\" fill=\"" + fill + "\"/>\n";
}

// `extra` is pasted in as ready-made attributes, such as a dash pattern.
std::string line(double x1, double y1, double x2, double y2, const char* stroke, const char* extra = "")
{
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" stroke=\"" + stroke + "\" " + extra + "/>\n";
}

std::string legendEntry(double x, double y, const char* colour, const std::string& text)
{
    return rect(x, y - 10, 14, 10, colour) + label(x + 20, y, text, "start");
}

std::string percent(double share)
{
    if (share == 0)
        return "0%";
    char text[32];
    std::snprintf(text, sizeof text,
                  share >= 0.1     ? "%.1f%%"
                  : share >= 0.001 ? "%.2f%%"
                                   : "%.4f%%",
                  share * 100);
    return text;
}

std::string distributionChart(const CBacktestReport& report, double y0, const CChartWords& words)
{
    const double plotW = width - left - right, plotH = chartHeight - top - bottom;
    const double baseY = y0 + top + plotH;
    RedHitShares shares{};
    // A report without tickets gives bars of height 0 instead of a division by zero.
    for (int k = 0; k <= lottery::redsPerDraw; ++k)
        shares[k] = report.tickets > 0 ? static_cast<double>(report.predictor.redHits[k]) /
                                             static_cast<double>(report.tickets)
                                       : 0.0;
    // The axis reaches at least 50 %, which also keeps the divisor below above zero. It grows when
    // a bar is higher, as can happen with few tickets.
    double highest = 0.5;
    for (int k = 0; k <= lottery::redsPerDraw; ++k)
        highest = std::max({highest, shares[k], report.exact.redHitProbabilities[k]});
    std::string out = label(width / 2.0, y0 + 22, words.hitsTitle, "middle", 15);
    out += legendEntry(left + 10, y0 + 42, predictorColour, words.predictor) +
           legendEntry(left + 120, y0 + 42, exactColour, words.exactHits);
    for (int tick = 0; tick <= 5; ++tick) {
        const double share = highest * tick / 5, y = baseY - plotH * tick / 5;
        out += line(left, y, left + plotW, y, "#e0e0e0") + label(left - 6, y + 4, percent(share), "end", 11);
    }
    // The pair of bars is centred in its slot: 0.14 + 0.36 + 0.36 + 0.14 = 1.
    const double slot = plotW / lottery::redHitKinds, bar = slot * 0.36;
    for (int k = 0; k <= lottery::redsPerDraw; ++k) {
        const double x = left + slot * k + slot * 0.14;
        const double hp = plotH * shares[k] / highest,
                     he = plotH * report.exact.redHitProbabilities[k] / highest;
        out +=
            rect(x, baseY - hp, bar, hp, predictorColour) + rect(x + bar, baseY - he, bar, he, exactColour);
        // The exact figure sits 12 units higher above its bar than the predictor's does, so
        // neighbouring labels do not run into each other when the bars are about equally high.
        out +=
            label(x + bar / 2, baseY - hp - 4, percent(shares[k]), "middle", 10) +
            label(x + bar * 1.5, baseY - he - 16, percent(report.exact.redHitProbabilities[k]), "middle", 10);
        out += label(left + slot * (k + 0.5), baseY + 18, std::to_string(k));
    }
    out += line(left, baseY, left + plotW, baseY, "#424242");
    out += label(width / 2.0, baseY + 38, words.hitsAxis);
    return out;
}

// The points of one series, thinned evenly to at most maxLinePoints.
std::string polyline(const std::vector<double>& values, double x0, double w, double baseY, double h,
                     double highest, const char* colour)
{
    // Also guards values.back() below, which needs at least one value.
    if (values.empty())
        return {};
    const std::size_t n = values.size();
    // Rounded up, or the limit would be passed: 3500 values give step 5 and 700 points, where
    // rounding down would give step 4 and 875.
    const std::size_t step = (n + maxLinePoints - 1) / maxLinePoints;
    std::string points;
    for (std::size_t i = 0; i < n; i += step) {
        const std::size_t at = std::min(i, n - 1);
        // A single value would divide 0 by 0 here, so it starts at the left edge.
        const double x = n == 1 ? x0 : x0 + w * static_cast<double>(at) / static_cast<double>(n - 1);
        points += number(x) + "," + number(baseY - h * std::min(values[at], highest) / highest) + " ";
    }
    // The last value is added on its own because the steps may jump over it: with 3500 values and
    // step 5 the loop ends at index 3495, not 3499. A single value becomes a flat line across the
    // plot.
    const double lastY = baseY - h * std::min(values.back(), highest) / highest;
    points += number(x0 + w) + "," + number(lastY);
    return "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"1.5\" points=\"" +
           points + "\"/>\n";
}

std::string returnChart(const CBacktestReport& report, double y0, const CChartWords& words)
{
    const double plotW = width - left - right, plotH = chartHeight - top - bottom;
    const double baseY = y0 + top + plotH;
    // Starting at 1 keeps the break-even level on the chart and the divisor above zero.
    double highest = std::max(1.0, report.exact.returnPerYuan);
    for (const auto* series : {&report.predictor.cumulativeReturn, &report.random.cumulativeReturn})
        for (double value : *series)
            highest = std::max(highest, value);
    // Values above the cap are drawn along the top edge, since polyline and the two lines below
    // limit them to `highest`.
    highest = std::min(highest, 5.0); // a jackpot early on would flatten everything else
    std::string out = label(width / 2.0, y0 + 22, words.returnTitle, "middle", 15);
    out += legendEntry(left + 10, y0 + 42, predictorColour, words.predictor) +
           legendEntry(left + 120, y0 + 42, randomColour, words.randomPicker) +
           legendEntry(left + 260, y0 + 42, exactColour, words.exactReturn) +
           legendEntry(left + 420, y0 + 42, fairColour, words.fairReturn);
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = highest * tick / 4, y = baseY - plotH * tick / 4;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        out += line(left, y, left + plotW, y, "#e0e0e0") + label(left - 6, y + 4, text, "end", 11);
    }
    const double exactY = baseY - plotH * std::min(report.exact.returnPerYuan, highest) / highest;
    out += line(left, exactY, left + plotW, exactY, exactColour, "stroke-dasharray=\"6 4\"");
    const double fairY = baseY - plotH * std::min(report.exact.fairReturnPerYuan, highest) / highest;
    out += line(left, fairY, left + plotW, fairY, fairColour, "stroke-dasharray=\"2 3\"");
    // The predictor comes second so that its line stays visible where the two cross.
    out += polyline(report.random.cumulativeReturn, left, plotW, baseY, plotH, highest, randomColour);
    out += polyline(report.predictor.cumulativeReturn, left, plotW, baseY, plotH, highest, predictorColour);
    out += line(left, baseY, left + plotW, baseY, "#424242");
    out += label(left, baseY + 18, std::to_string(report.firstIssue), "start") +
           label(left + plotW, baseY + 18, std::to_string(report.lastIssue), "end") +
           label(width / 2.0, baseY + 38, words.drawAxis);
    return out;
}

} // namespace

std::string reportSvg(const CBacktestReport& report, ChartLanguage language)
{
    const CChartWords& words = language == ChartLanguage::chinese ? chineseWords : englishWords;
    const int height = chartHeight * 2;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
                      " " + std::to_string(height) + "\" font-family=\"sans-serif\" role=\"img\">\n";
    // The Chinese title needs a closing word after the last issue, the English one does not. The
    // joined text is escaped once, as a whole.
    out +=
        "<title>" +
        markupEscape(words.title + std::to_string(report.firstIssue) + words.to +
                     std::to_string(report.lastIssue) + (language == ChartLanguage::chinese ? " 期" : "")) +
        "</title>\n";
    // A white ground keeps the dark labels readable on a page of another colour.
    out += rect(0, 0, width, height, "#ffffff");
    out += "<g id=\"red-hits\">\n" + distributionChart(report, 0, words) + "</g>\n";
    out += "<g id=\"return\">\n" + returnChart(report, chartHeight, words) + "</g>\n";
    return out + "</svg>\n";
}
