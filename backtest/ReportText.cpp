#include "backtest/ReportText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr const char* levelNames[lottery::prizeLevels] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};

// By Verdict: better, noBetter, worse.
constexpr const char* verdictWordsOf[] = {"better than random",
                                          "no better than random (the interval contains the random baseline)",
                                          "worse than random"};

const char* verdictWords(Verdict verdict)
{
    return verdictWordsOf[static_cast<int>(verdict)];
}

std::string fitLine(const CFitTest& fit)
{
    if (!fit.done)
        return "too few tickets for a goodness-of-fit test";
    std::string pooled = fit.pooledFrom < lottery::redHitKinds ? formatText(", %d or more hits pooled", fit.pooledFrom) : "";
    return formatText("chi-square %.2f, %d df%s, p = %.4f (%d simulated null runs)", fit.statistic,
                      fit.degrees, pooled.c_str(), fit.pValue, fit.simulations);
}

std::string redHitRows(const CBacktestReport& report)
{
    std::string out =
        "Red hits per ticket        0         1         2         3         4         5         6\n";
    const auto row = [&](const char* name, const auto& value) {
        out += formatText("%-20s", name);
        for (int k = 0; k <= lottery::redsPerDraw; ++k)
            out += formatText("%10s", value(k).c_str());
        out += '\n';
    };
    row("predictor", [&](int k) { return std::to_string(report.predictor.redHits[k]); });
    row("random picker", [&](int k) { return std::to_string(report.random.redHits[k]); });
    row("exact expected", [&](int k) {
        return formatText("%.1f", report.exact.redHitProbabilities[k] * static_cast<double>(report.tickets));
    });
    out += "  goodness of fit, predictor: " + fitLine(report.predictor.fit) + '\n';
    out += "  goodness of fit, random picker: " + fitLine(report.random.fit) + '\n';
    return out;
}

std::string prizeRows(const CBacktestReport& report)
{
    std::string out = "Prizes won                1st       2nd       3rd       4th       5th       6th\n";
    const auto row = [&](const char* name, const auto& value) {
        out += formatText("%-20s", name);
        for (int level = 0; level < lottery::prizeLevels; ++level)
            out += formatText("%10s", value(level).c_str());
        out += '\n';
    };
    row("predictor", [&](int level) { return std::to_string(report.predictor.prizes[level]); });
    row("random picker", [&](int level) { return std::to_string(report.random.prizes[level]); });
    row("exact expected", [&](int level) {
        return formatText("%.2f",
                          report.exact.prizeProbabilities[level] * static_cast<double>(report.tickets));
    });
    for (const auto* picker : {&report.predictor, &report.random})
        for (const CTopPrize& prize : picker->topPrizes)
            out +=
                formatText("  %s: %s prize in %s, ",
                           picker == &report.predictor ? "predictor" : "random picker",
                           levelNames[prize.level - 1], std::to_string(prize.issue).c_str()) +
                (prize.yuan ? std::to_string(*prize.yuan) + " yuan published\n" : "amount not published\n");
    return out;
}

std::string moneyRows(const CBacktestReport& report)
{
    std::string out = "Money                     spent       won   return per yuan [95 % CI]\n";
    for (const auto* picker : {&report.predictor, &report.random})
        out +=
            formatText("%-20s%10lld%10lld   ", picker == &report.predictor ? "predictor" : "random picker",
                       static_cast<long long>(picker->spentYuan), static_cast<long long>(picker->wonYuan)) +
            intervalText(picker->returnPerYuan, "%.4f", 1) + '\n';
    out += formatText("%-20s%10s%10s   %.4f\n", "exact expected", "", "", report.exact.returnPerYuan);
    if (report.predictor.unknownAmountWins + report.random.unknownAmountWins > 0)
        out += "  wins of 1st or 2nd prize without a published amount count as 0 yuan\n";
    return out;
}

std::string diversityRows(const CBacktestReport& report)
{
    const CDiversity& d = report.diversity;
    std::string out = "Predicted blues            ";
    for (int b = 0; b < lottery::blueMax; ++b)
        out += formatText("%3d:%-4lld", b + 1, static_cast<long long>(d.blues[b])) +
               (b == lottery::blueMax / 2 - 1 ? "\n                           " : "");
    out += "\nPredicted reds             ";
    for (int r = 0; r < lottery::redMax; ++r)
        out += formatText("%3d:%-4lld", r + 1, static_cast<long long>(d.reds[r])) +
               (r % 8 == 7 && r < lottery::redMax - 1 ? "\n                           " : "");
    out += formatText(
        "\n  distinct tickets %lld of %lld; draws whose five predictions were all the same: %lld\n",
        static_cast<long long>(d.distinctTickets), static_cast<long long>(report.tickets),
        static_cast<long long>(d.drawsWithOneTicket));
    return out;
}

} // namespace

std::string formatText(const char* pattern, ...)
{
    char buffer[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

std::string intervalText(const CInterval& value, const char* pattern, double scale)
{
    return formatText(pattern, value.value * scale) + " [" + formatText(pattern, value.low * scale) + ", " +
           formatText(pattern, value.high * scale) + "]";
}

double expectedTopPrizes(const CBacktestReport& report)
{
    return static_cast<double>(report.tickets) *
           (report.exact.prizeProbabilities[0] + report.exact.prizeProbabilities[1]);
}

bool tooFewForTopPrizes(const CBacktestReport& report)
{
    return expectedTopPrizes(report) < 1 && report.predictor.prizes[0] + report.predictor.prizes[1] == 0;
}

int topBlue(const CDiversity& diversity)
{
    return static_cast<int>(std::max_element(diversity.blues.begin(), diversity.blues.end()) -
                            diversity.blues.begin()) +
           1;
}

double topBlueShare(const CDiversity& diversity, std::int64_t tickets)
{
    return tickets > 0
               ? static_cast<double>(diversity.blues[topBlue(diversity) - 1]) / static_cast<double>(tickets)
               : 0.0;
}

std::vector<std::string> verdictLines(const CBacktestReport& report)
{
    const CPickerFigures& p = report.predictor;
    const Verdict red = verdictOf(p.meanRedHits, report.exact.meanRedHits);
    const Verdict blue = verdictOf(p.blueHitRate, report.exact.blueHitRate);
    std::vector<std::string> lines;
    lines.push_back(
        formatText("Red numbers: the predictions hit %.4f of their 6 reds on average (95 %% CI %.4f to "
                   "%.4f); random picks hit 36/33 = %.4f: ",
                   p.meanRedHits.value, p.meanRedHits.low, p.meanRedHits.high, report.exact.meanRedHits) +
        verdictWords(red) + ".");
    lines.push_back(
        formatText("Blue number: hit by %.2f %% of the predictions (95 %% CI %.2f %% to %.2f %%); random "
                   "picks hit 1 in 16 = %.2f %%: ",
                   p.blueHitRate.value * 100, p.blueHitRate.low * 100, p.blueHitRate.high * 100,
                   report.exact.blueHitRate * 100) +
        verdictWords(blue) + ".");
    if (p.fit.done)
        lines.push_back(formatText("Red hits 0 to 6: %s the distribution of random picks (p = %.4f).",
                                   p.fit.pValue < 0.05 ? "differ from" : "consistent with", p.fit.pValue));
    const std::string money = formatText(
        "Money: each yuan spent on the predictions brought back %.4f yuan (95 %% CI "
        "%.4f to %.4f); random picks expect %.4f on these draws",
        p.returnPerYuan.value, p.returnPerYuan.low, p.returnPerYuan.high, report.exact.returnPerYuan);
    if (tooFewForTopPrizes(report))
        lines.push_back(money +
                        formatText(", part of it from 1st and 2nd prizes, which %lld tickets expect %.2f "
                                   "times: far too few tickets to judge the money; compare the counts of "
                                   "the 3rd to 6th prizes with the exact expected ones.",
                                   static_cast<long long>(report.tickets), expectedTopPrizes(report)));
    else
        lines.push_back(money + ": " + verdictWords(verdictOf(p.returnPerYuan, report.exact.returnPerYuan)) +
                        ".");
    lines.push_back(formatText(
        "Spread: the most predicted blue, %02d, is in %.1f %% of the predictions (uniform picks: "
        "6.25 %%); %lld of %lld predictions are distinct.",
        topBlue(report.diversity), topBlueShare(report.diversity, report.tickets) * 100,
        static_cast<long long>(report.diversity.distinctTickets), static_cast<long long>(report.tickets)));
    const bool anyBetter = red == Verdict::better || blue == Verdict::better;
    lines.push_back(
        anyBetter ? "In plain words: on these draws the predictions hit more often than random picks "
                    "would; check the interval and the money before relying on it."
                  : formatText("In plain words: over these %lld draws the predictions did no better than "
                               "random picks; a higher chance of the jackpot is not shown.",
                               static_cast<long long>(report.draws)));
    return lines;
}

std::string reportTable(const CBacktestReport& report)
{
    std::string out = formatText("Walk-forward backtest (quorvel-backtest %s, seed %llu)\n",
                                 report.version.c_str(), static_cast<unsigned long long>(report.seed));
    out += formatText(
        "Draws %s to %s: %lld target draws, %d predictions each (%lld tickets), each from the 37 draws "
        "before it; history of %lld draws, %lld of the targets with published prize amounts.\n",
        std::to_string(report.firstIssue).c_str(), std::to_string(report.lastIssue).c_str(),
        static_cast<long long>(report.draws), backtest::passesPerDraw, static_cast<long long>(report.tickets),
        static_cast<long long>(report.historyDraws), static_cast<long long>(report.drawsWithPrizeAmounts));
    out += "Random picker: uniform random tickets, as many on the same draws. 95 % CI by draw blocks.\n\n";
    out += "                          mean red hits [95 % CI]       blue hit rate [95 % CI]\n";
    for (const auto* picker : {&report.predictor, &report.random})
        out += formatText("%-26s", picker == &report.predictor ? "predictor" : "random picker") +
               formatText("%-30s", intervalText(picker->meanRedHits, "%.4f", 1).c_str()) +
               intervalText(picker->blueHitRate, "%.2f%%", 100) + '\n';
    out += formatText("%-26s%-30.4f%.2f%%\n\n", "exact random", report.exact.meanRedHits,
                      report.exact.blueHitRate * 100);
    out += redHitRows(report) + '\n' + prizeRows(report) + '\n' + moneyRows(report) + '\n' +
           diversityRows(report);
    out += "\nWhat this means:\n";
    for (const std::string& line : verdictLines(report))
        out += "  " + line + '\n';
    out += "\nReproduce: " + report.command + '\n';
    return out;
}
