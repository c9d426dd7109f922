/*
 * Puts a finished report into words and fixed-width columns. reportTable joins the header, the
 * blocks of rows and the sentences of verdictLines into one text; verdictLines takes its verdicts
 * from verdictsOf and has verdictText and closingText phrase them. Nearly all figures are printed
 * as the report holds them, while the spread across seeds and a few shares are worked out here.
 * Parts that rest on simulated null runs, tests or several seeds are left out or replaced by a
 * short remark when the report has none.
 */
#include "backtest/ReportText.h"

#include "backtest/Verdicts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Index 0 is the 1st prize, so a level counted from 1 needs 1 taken off before the lookup.
constexpr const char* levelNames[lottery::prizeLevels] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};

// The words of a red or blue verdict; `adjusted` is the Holm-corrected one-sided p-value.
constexpr CVerdictWords hitWords = {
    "too few draws to judge (a verdict needs at least %d target draws)",
    "too few draws to judge (every draw gave the same value: the interval has no width)",
    "better than random; chance alone does at least as well with probability p = %.4f (one-sided, "
    "Holm-corrected for the red and blue tests)",
    "fewer hits than random picks on these draws (the interval lies below the random baseline)",
    "not distinguishable from random (one-sided p = %.4f, Holm-corrected)",
};

// `tooFew`, `better` and `notDistinguishable` are used as printf patterns, and the compiler cannot
// check their placeholders against the arguments there. `noWidth` and `worse` are returned as they
// stand, which is why `worse` has a single percent sign: doubling it would print both.
constexpr CVerdictWords moneyWords = {
    "too few draws to judge (a verdict needs at least %d target draws)",
    "too few draws to judge (the null runs all brought back the same)",
    "better than random; chance alone brings back at least as much with probability p = %.4f",
    "less than these tickets bring back on random draws in 97.5 % of the null runs",
    "not distinguishable from random (one-sided p = %.4f)",
};

// Without a finished test the other fields are not read. Pooling is mentioned only when it took
// place: `pooledFrom` = 4 adds ", 4 or more hits pooled", and a value of redHitKinds or more adds
// nothing.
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
    // `value` gives the finished text of one cell, so whole counts and expected figures with
    // decimals share one layout. The widths here and the spacing of the typed heading have to be
    // changed together.
    const auto row = [&](const char* name, const auto& value) {
        out += formatText("%-20s", name);
        for (int k = 0; k <= lottery::redsPerDraw; ++k)
            out += formatText("%10s", value(k).c_str());
        out += '\n';
    };
    row("predictor", [&](int k) { return std::to_string(report.predictor.redHits[k]); });
    row("random picker", [&](int k) { return std::to_string(report.random.redHits[k]); });
    // Expected counts keep a decimal because they are seldom whole: a probability of 0.0123 over
    // 1000 tickets gives 12.3.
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
    // p: the share of null runs in which the predictor's tickets won that level at least as often.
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
    // The p-values come from the null runs, so without any the row would show figures that mean
    // nothing.
    if (report.predictor.tests.simulations > 0)
        row("p, predictor",
            [&](int level) { return formatText("%.4f", report.predictor.tests.prizePValues[level]); });
    // Each 1st or 2nd prize listed gets its own line, the predictor's before the random picker's.
    // A missing amount is said in words and not printed as 0, which would read as a prize of
    // nothing.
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
    std::string out =
        "Money                     spent       won   return per yuan   of it 3rd to 6th prizes\n";
    // The picker is recognised by its address, so the loop must run over pointers into the report
    // and not over copies. The casts make the arguments fit %lld whatever integer type the fields
    // have.
    for (const auto* picker : {&report.predictor, &report.random})
        out += formatText("%-20s%10lld%10lld   %15.4f   %23.4f\n",
                          picker == &report.predictor ? "predictor" : "random picker",
                          static_cast<long long>(picker->spentYuan), static_cast<long long>(picker->wonYuan),
                          picker->returnPerYuan, picker->fairReturnPerYuan);
    // Spent and won stay blank, since the exact figures are returns per yuan; the empty strings
    // keep the later columns in place.
    out += formatText("%-20s%10s%10s   %15.4f   %23.4f\n", "exact expected", "", "",
                      report.exact.returnPerYuan, report.exact.fairReturnPerYuan);
    const CNullTests& tests = report.predictor.tests;
    if (tests.simulations > 0)
        out += formatText(
            "  3rd to 6th prizes of random draws on the predictor's tickets: %.4f to %.4f in 95 %% "
            "of %d null runs (median %.4f); one-sided p = %.4f\n",
            tests.fairReturn.low, tests.fairReturn.high, tests.simulations, tests.fairReturn.median,
            tests.fairReturnPValue);
    // One such win by either picker is enough for the note, because it lowers the return shown
    // above.
    if (report.predictor.unknownAmountWins + report.random.unknownAmountWins > 0)
        out += "  wins of 1st or 2nd prize without a published amount count as 0 yuan\n";
    return out;
}

// Fewer than two seeds give an empty string: one value has no spread, and the division by the
// number of seeds less 1 would be by zero. reportTable relies on the empty result to leave the
// block out.
std::string seedRows(const CBacktestReport& report)
{
    if (report.seeds.size() < 2)
        return {};
    // The pointer to member lets one function serve all four figures. `scale` is applied just
    // before printing, so a rate of 0.0625 with scale 100 and "%.2f%%" reads 6.25%.
    const auto spread = [&](double CSeedFigures::*figure, const char* pattern, double scale) {
        double sum = 0, squares = 0, low = 1e300, high = -1e300;
        for (const CSeedFigures& seed : report.seeds) {
            sum += seed.*figure;
            low = std::min(low, seed.*figure);
            high = std::max(high, seed.*figure);
        }
        const double mean = sum / static_cast<double>(report.seeds.size());
        // A second pass, as the mean must be known first. For 1.08 and 1.10 the mean is 1.09, the
        // squares add up to 0.0002 and the deviation is 0.0141, printed as "1.0900 (sd 0.0141,
        // 1.0800 to 1.1000)".
        for (const CSeedFigures& seed : report.seeds)
            squares += (seed.*figure - mean) * (seed.*figure - mean);
        const double sd = std::sqrt(squares / static_cast<double>(report.seeds.size() - 1));
        return formatText(pattern, mean * scale) + " (sd " + formatText(pattern, sd * scale) + ", " +
               formatText(pattern, low * scale) + " to " + formatText(pattern, high * scale) + ")";
    };
    std::string out = formatText("Across %zu seeds (", report.seeds.size());
    for (std::size_t i = 0; i < report.seeds.size(); ++i)
        out += (i ? " " : "") + std::to_string(report.seeds[i].seed);
    out += "), mean and spread of the predictor's own randomness:\n";
    out += "  mean red hits           " + spread(&CSeedFigures::meanRedHits, "%.4f", 1) + "\n";
    out += "  blue hit rate           " + spread(&CSeedFigures::blueHitRate, "%.2f%%", 100) + "\n";
    out += "  return, 3rd to 6th      " + spread(&CSeedFigures::fairReturnPerYuan, "%.4f", 1) + "\n";
    out += "  red one-sided p         " + spread(&CSeedFigures::redPValue, "%.4f", 1) + "\n";
    return out;
}

std::string diversityRows(const CBacktestReport& report)
{
    const CDiversity& d = report.diversity;
    std::string out = "Predicted blues            ";
    // Index b counts the blue b + 1. The row breaks once, after half of the numbers, and goes on
    // under the first entry.
    for (int b = 0; b < lottery::blueMax; ++b)
        out += formatText("%3d:%-4lld", b + 1, static_cast<long long>(d.blues[b])) +
               (b == lottery::blueMax / 2 - 1 ? "\n                           " : "");
    out += "\nPredicted reds             ";
    // Eight reds a row. The second condition prevents an empty last row should the number of reds
    // be a multiple of eight; with 33 the last one stands alone.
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
    // Formatting uses up an argument list, so a second pass needs a copy made before the first
    // one.
    va_list arguments, again;
    va_start(arguments, pattern);
    va_copy(again, arguments);
    char buffer[512];
    // The result is the length of the full text without its end mark, even when the buffer held
    // only the beginning.
    const int needed = std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    std::string out = buffer;
    // A length equal to the buffer's size is already too long, since the end mark needs a byte:
    // 511 characters fit, 512 do not.
    if (needed >= static_cast<int>(sizeof buffer)) { // a long sentence: its whole length
        // One byte more than the text, for the end mark that vsnprintf writes; the resize then
        // takes it off again so that the string's size is the text's length.
        out.assign(static_cast<std::size_t>(needed) + 1, '\0');
        std::vsnprintf(out.data(), out.size(), pattern, again);
        out.resize(static_cast<std::size_t>(needed));
    }
    // The copy must be ended on both paths, whether it was used or not.
    va_end(again);
    return out;
}

// `pattern` is used three times and must take exactly one double. The scale belongs to the unit in
// the pattern: 100 with a percent sign, 1 for a plain figure.
std::string intervalText(const CInterval& value, const char* pattern, double scale)
{
    return formatText(pattern, value.value * scale) + " [" + formatText(pattern, value.low * scale) + ", " +
           formatText(pattern, value.high * scale) + "]";
}

// `noWidth` matters only for a verdict of too few, where it picks the reason given. `pValue` is
// left unused for `tooFew` and `worse`, whose words have no place for it.
std::string verdictText(Verdict verdict, const CVerdictWords& words, double pValue, bool noWidth)
{
    switch (verdict) {
    case Verdict::tooFew:
        return noWidth ? words.noWidth : formatText(words.tooFew, minimumVerdictDraws());
    case Verdict::better:
        return formatText(words.better, pValue);
    case Verdict::worse:
        return words.worse;
    // Leaves the switch for the return below it, so that the function ends with a value on every
    // path.
    case Verdict::notDistinguishable:
        break;
    }
    return formatText(words.notDistinguishable, pValue);
}

bool hasNoWidth(const CBacktestReport& report, double low, double high)
{
    // With fewer draws the answer is false even for equal bounds, so that verdictText names the
    // missing draws as the reason.
    return low == high && report.draws >= minimumVerdictDraws();
}

// An expected number, usually a small fraction: a joint probability of 0.000001 over 20000 tickets
// gives 0.02.
double expectedTopPrizes(const CBacktestReport& report)
{
    return static_cast<double>(report.tickets) *
           (report.exact.prizeProbabilities[0] + report.exact.prizeProbabilities[1]);
}

// max_element returns the first of equal counts, and the 1 added turns an index into a blue
// number: counts of 5, 9, 9 give blue 2. If all counts are zero the result is 1.
int topBlue(const CDiversity& diversity)
{
    return static_cast<int>(std::max_element(diversity.blues.begin(), diversity.blues.end()) -
                            diversity.blues.begin()) +
           1;
}

// Takes the 1 off again to get back to the index. A run without tickets gives 0 and not a division
// by zero.
double topBlueShare(const CDiversity& diversity, std::int64_t tickets)
{
    return tickets > 0
               ? static_cast<double>(diversity.blues[topBlue(diversity) - 1]) / static_cast<double>(tickets)
               : 0.0;
}

// The number of null runs, the minimum of draws, the gain and the power are filled in from the
// report and the shared constants, so the sentence follows when one of them changes.
static std::string questionLine(const CBacktestReport& report)
{
    return formatText("Question, asked before the figures: do the predictions hit more reds than random "
                      "tickets? A one-sided test against %d simulated null runs (each target draw replaced "
                      "by a uniform random draw, the five tickets of a draw kept together); the blue is a "
                      "second test, both Holm-corrected. A verdict needs at least %d target draws: that "
                      "many see a %.0f %% gain in red hits with %.0f %% power.",
                      report.predictor.tests.simulations, minimumVerdictDraws(), backtest::judgedGain * 100,
                      backtest::power * 100);
}

namespace {

// Phrases the verdict that closingLineOf settled on, which need not be the one on the reds alone.
// `closing.chance` is printed only for `better`, the one case where the reader is told how easily
// luck does as well.
std::string closingText(const CBacktestReport& report, const CClosingLine& closing)
{
    const auto draws = static_cast<long long>(report.draws);
    switch (closing.verdict) {
    case Verdict::better:
        return formatText("In plain words: on these draws the predictions hit more often than random "
                          "picks; chance alone gives a result at least this good with probability "
                          "%.4f, so check it on other draws before relying on it.",
                          closing.chance);
    case Verdict::tooFew:
        return formatText("In plain words: %lld draws are too few to judge the predictions; a verdict "
                          "needs at least %d.",
                          draws, minimumVerdictDraws());
    case Verdict::worse:
        return formatText("In plain words: over these %lld draws the predictions hit fewer reds "
                          "than random picks; a higher chance of the jackpot is not shown.",
                          draws);
    case Verdict::notDistinguishable:
        break;
    }
    return formatText("In plain words: over these %lld draws the predictions are not "
                      "distinguishable from random picks; a higher chance of the jackpot is not "
                      "shown.",
                      draws);
}

} // namespace

// The sentences keep a fixed order, but their number varies: the one on the fit needs a finished
// test and the one on power needs null runs. Callers should not pick a line by its position.
std::vector<std::string> verdictLines(const CBacktestReport& report)
{
    const CPickerFigures& p = report.predictor;
    // Worked out once and used for the single lines and for the closing one, so that these rest on
    // the same verdicts.
    const CVerdicts verdicts = verdictsOf(report);
    std::vector<std::string> lines;
    // The typed 36/33 is 6 reds picked times 6 drawn over 33 numbers, about 1.0909; the figure
    // printed after it comes from the report. The p-value passed on is the Holm-adjusted one, as
    // the wording of hitWords says.
    lines.push_back(
        formatText("Red numbers: the predictions hit %.4f of their 6 reds on average (95 %% CI %.4f to "
                   "%.4f); random picks hit 36/33 = %.4f: ",
                   p.meanRedHits.value, p.meanRedHits.low, p.meanRedHits.high, report.exact.meanRedHits) +
        verdictText(verdicts.red, hitWords, p.tests.redAdjusted,
                    hasNoWidth(report, p.meanRedHits.low, p.meanRedHits.high)) +
        ".");
    // The rate is a fraction, so figure and bounds are multiplied by 100 for print: 1 in 16 is
    // 0.0625 and reads 6.25 %. The width check can take the bounds unscaled, as it only compares
    // them.
    lines.push_back(
        formatText("Blue number: hit by %.2f %% of the predictions (95 %% CI %.2f %% to %.2f %%); random "
                   "picks hit 1 in 16 = %.2f %%: ",
                   p.blueHitRate.value * 100, p.blueHitRate.low * 100, p.blueHitRate.high * 100,
                   report.exact.blueHitRate * 100) +
        verdictText(verdicts.blue, hitWords, p.tests.blueAdjusted,
                    hasNoWidth(report, p.blueHitRate.low, p.blueHitRate.high)) +
        ".");
    if (p.fit.done)
        lines.push_back(formatText("Red hits 0 to 6: %s the distribution of random picks (p = %.4f).",
                                   p.fit.pValue < backtest::significance ? "differ from" : "consistent with",
                                   p.fit.pValue));
    // One sentence grown in pieces: each optional piece brings its own bracket or semicolon in
    // front, and the colon, the verdict and the full stop come last.
    std::string money =
        formatText("Money: each yuan spent on the predictions brought back %.4f yuan, %.4f of "
                   "it from the 3rd to 6th prizes; random picks expect %.4f from those prizes",
                   p.returnPerYuan, p.fairReturnPerYuan, report.exact.fairReturnPerYuan);
    if (hasTopAmounts(report))
        money += formatText(" (%.4f with the 1st and 2nd prizes at their published amounts, of which %lld "
                            "tickets expect %.2f: random runs seldom reach that figure)",
                            report.exact.returnPerYuan, static_cast<long long>(report.tickets),
                            expectedTopPrizes(report));
    // "them" points back to the 3rd to 6th prizes named in the first piece, so the order of the
    // pieces matters to the meaning.
    if (p.tests.simulations > 0)
        money +=
            formatText("; random draws on these tickets bring back %.4f to %.4f from them in 95 %% of the "
                       "null runs",
                       p.tests.fairReturn.low, p.tests.fairReturn.high);
    // The p-value and the range are those of the 3rd to 6th prizes, not of the whole return named
    // first in the sentence.
    lines.push_back(money + ": " +
                    verdictText(verdicts.money, moneyWords, p.tests.fairReturnPValue,
                                hasNoWidth(report, p.tests.fairReturn.low, p.tests.fairReturn.high)) +
                    ".");
    if (p.tests.simulations > 0)
        lines.push_back(formatText("Power: over these %lld draws a gain of %.1f %% in mean red hits would be "
                                   "detected with %.0f %% power (one-sided at 2.5 %%).",
                                   static_cast<long long>(report.draws), detectableRedGain(report) * 100,
                                   backtest::power * 100));
    // The blue is padded to two digits, so 7 reads 07.
    lines.push_back(formatText(
        "Spread: the most predicted blue, %02d, is in %.1f %% of the predictions (uniform picks: "
        "6.25 %%); %lld of %lld predictions are distinct.",
        topBlue(report.diversity), topBlueShare(report.diversity, report.tickets) * 100,
        static_cast<long long>(report.diversity.distinctTickets), static_cast<long long>(report.tickets)));
    lines.push_back(closingText(report, closingLineOf(report, verdicts)));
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
    // `shard` counts from 1; at 0 the line is left out and the report reads as that of a whole
    // run.
    if (report.part.shard > 0)
        out += formatText(
            "Part %d of %d of the run over %s to %s (%lld target draws); merge the parts for its "
            "report.\n",
            report.part.shard, report.part.shards, std::to_string(report.part.wholeFirstIssue).c_str(),
            std::to_string(report.part.wholeLastIssue).c_str(),
            static_cast<long long>(report.part.wholeDraws));
    out += questionLine(report) + "\n";
    // Plain text that does not pass through formatText, hence the single percent signs here and in
    // the heading below.
    out += "Random picker: uniform random tickets, as many on the same draws. 95 % CI by draw blocks.\n\n";
    out += "                          mean red hits [95 % CI]       blue hit rate [95 % CI]\n";
    for (const auto* picker : {&report.predictor, &report.random})
        out += formatText("%-26s", picker == &report.predictor ? "predictor" : "random picker") +
               formatText("%-30s", intervalText(picker->meanRedHits, "%.4f", 1).c_str()) +
               intervalText(picker->blueHitRate, "%.2f%%", 100) + '\n';
    out += formatText("%-26s%-30.4f%.2f%%\n", "exact random", report.exact.meanRedHits,
                      report.exact.blueHitRate * 100);
    const CNullTests& tests = report.predictor.tests;
    // Each pair of p-values is formatted into one text first, so that the padding to 30 characters
    // applies to the pair as a whole and the blue column stays in line.
    if (tests.simulations > 0)
        out += formatText("%-26s%-30s%s\n", "predictor, one-sided p",
                          formatText("%.4f (Holm %.4f)", tests.redPValue, tests.redAdjusted).c_str(),
                          formatText("%.4f (Holm %.4f)", tests.bluePValue, tests.blueAdjusted).c_str());
    out += "\n";
    out += redHitRows(report) + '\n' + prizeRows(report) + '\n' + moneyRows(report) + '\n' +
           diversityRows(report);
    // Kept in a variable to test it: an empty block must not leave a blank line behind.
    const std::string seeds = seedRows(report);
    if (!seeds.empty())
        out += '\n' + seeds;
    out += "\nWhat this means:\n";
    for (const std::string& line : verdictLines(report))
        out += "  " + line + '\n';
    out += "\nReproduce: " + report.command + '\n';
    return out;
}
