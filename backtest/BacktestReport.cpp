/*
 * Judges an interval against a baseline; one that touches the baseline counts as noBetter.
 */
#include "backtest/BacktestReport.h"

Verdict verdictOf(const CInterval& interval, double baseline)
{
    if (interval.low > baseline)
        return Verdict::better;
    if (interval.high < baseline)
        return Verdict::worse;
    return Verdict::noBetter;
}
