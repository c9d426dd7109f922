/*
 * Turns report figures into a verdict, a scaled text and a check on whether the top prizes can be
 * judged.
 */
#include "backtest/ReportText.h"

// Until the page speaks the new verdicts.
Verdict verdictOf(const CInterval& interval, double baseline)
{
    // An interval that touches the baseline, 1 to 2 against 1, is noBetter.
    if (interval.low > baseline)
        return Verdict::better;
    if (interval.high < baseline)
        return Verdict::worse;
    return Verdict::noBetter;
}

Verdict verdictOf(double, double)
{
    return Verdict::noBetter;
}

std::string intervalText(double value, const char* pattern, double scale)
{
    return formatText(pattern, value * scale);
}

bool tooFewForTopPrizes(const CBacktestReport& report)
{
    return expectedTopPrizes(report) < 1 && report.predictor.prizes[0] + report.predictor.prizes[1] == 0;
}
