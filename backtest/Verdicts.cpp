/*
 * Turns a finished report into verdicts on reds, blue and money, and picks the closing line from
 * the first two. Each verdict is reached in the same order: too little data, then better, then
 * worse, then not distinguishable. The report is only read, and closingLineOf takes what
 * verdictsOf returned for the same report.
 */
#include "backtest/Verdicts.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>

namespace {

// z(1 - alpha) + z(power) for a one-sided test at alpha / 2, the level of Holm's first step.
double powerFactor()
{
    const boost::math::normal normal;
    return boost::math::quantile(normal, 1 - backtest::significance / 2) +
           boost::math::quantile(normal, backtest::power);
}

Verdict hitVerdict(const CBacktestReport& report, const CInterval& interval, double baseline, double adjusted)
{
    // An interval without width can come from a single draw or from equal draw values; it tells
    // nothing about the spread.
    if (report.draws < minimumVerdictDraws() || interval.low == interval.high ||
        report.predictor.tests.simulations == 0)
        return Verdict::tooFew;
    if (adjusted < backtest::significance)
        return Verdict::better;
    if (interval.high < baseline)
        return Verdict::worse;
    return Verdict::notDistinguishable;
}

} // namespace

int minimumVerdictDraws()
{
    // Variance of one random ticket's red hits (hypergeometric), then of the mean of five.
    constexpr double n = lottery::redsPerDraw, total = lottery::redMax;
    const double mean = n * n / total;
    const double variance = n * (n / total) * ((total - n) / total) * ((total - n) / (total - 1));
    const double spread = std::sqrt(variance / backtest::passesPerDraw);
    // For 6 reds of 33 the mean is 1.0909, the variance 0.753 and the spread 0.388; 2.80 * 0.388 /
    // 0.109 is 9.97, squared 99.3, rounded up to 100.
    const double draws = std::pow(powerFactor() * spread / (backtest::judgedGain * mean), 2);
    // The small subtraction keeps rounding noise just above a whole number from costing one more
    // draw.
    return static_cast<int>(std::ceil(draws - 1e-9));
}

double detectableRedGain(const CBacktestReport& report)
{
    if (report.predictor.tests.simulations == 0 || report.exact.meanRedHits <= 0)
        return 0;
    // A spread of 0.04 around a mean of 1.09 gives 2.80 * 0.04 / 1.09, a gain of about 10 %.
    return powerFactor() * report.predictor.tests.redMeanSpread / report.exact.meanRedHits;
}

CVerdicts verdictsOf(const CBacktestReport& report)
{
    const CPickerFigures& p = report.predictor;
    CVerdicts out;
    out.red = hitVerdict(report, p.meanRedHits, report.exact.meanRedHits, p.tests.redAdjusted);
    out.blue = hitVerdict(report, p.blueHitRate, report.exact.blueHitRate, p.tests.blueAdjusted);
    const CNullRange& range = p.tests.fairReturn;
    if (report.draws < minimumVerdictDraws() || range.low == range.high || p.tests.simulations == 0)
        out.money = Verdict::tooFew;
    else if (p.tests.fairReturnPValue < backtest::significance)
        out.money = Verdict::better;
    else if (p.fairReturnPerYuan < range.low)
        out.money = Verdict::worse;
    else
        out.money = Verdict::notDistinguishable;
    return out;
}

CClosingLine closingLineOf(const CBacktestReport& report, const CVerdicts& verdicts)
{
    if (!verdicts.anyBetter())
        return {verdicts.red, 1};
    const CNullTests& tests = report.predictor.tests;
    // A verdict that is not better enters as 1.0, so its p-value cannot be the minimum.
    return {Verdict::better, std::min(verdicts.red == Verdict::better ? tests.redAdjusted : 1.0,
                                      verdicts.blue == Verdict::better ? tests.blueAdjusted : 1.0)};
}

bool hasTopAmounts(const CBacktestReport& report)
{
    return report.drawsWithTopAmounts > 0;
}
