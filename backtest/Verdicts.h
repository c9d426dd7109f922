// What the figures of a report allow one to say, for the tool's text and the published page.
//
// The primary question, asked before any figure: do the predictions hit more reds than random
// tickets? It is answered by a one-sided test whose p-value comes from simulated null runs; the
// blue is a second test, so both are corrected with Holm's method. The money is judged apart and
// uncorrected, from the 3rd to 6th prizes against the same tickets on the null runs' draws.
//
//   verdict            when
//   tooFew             fewer target draws than minimumVerdictDraws(), an interval or null
//                      range without width, or no null runs
//   better             the corrected one-sided p-value is below 0.05 (money: its own p-value)
//   worse              the interval lies wholly below the random baseline (money: the return
//                      lies below the null runs' 2.5 %)
//   notDistinguishable everything else
#pragma once

#include "backtest/BacktestReport.h"

enum class Verdict { tooFew, better, notDistinguishable, worse };

namespace backtest {
inline constexpr double significance = 0.05; // family-wise, one-sided
inline constexpr double power = 0.80;
inline constexpr double judgedGain = 0.10; // the relative gain in red hits a verdict must be able to see
} // namespace backtest

// The fewest target draws that see a 10 % gain in mean red hits with 80 % power, one-sided at
// 2.5 % (Holm's first step), for five independent random tickets a draw: 100.
int minimumVerdictDraws();

// The smallest relative gain in mean red hits the run could detect at 80 % power (one-sided at
// 2.5 %), from the spread of the mean over its null runs; 0 when there were none.
double detectableRedGain(const CBacktestReport& report);

struct CVerdicts {
    Verdict red = Verdict::tooFew;
    Verdict blue = Verdict::tooFew;
    Verdict money = Verdict::tooFew;
    bool anyBetter() const { return red == Verdict::better || blue == Verdict::better; }
};
CVerdicts verdictsOf(const CBacktestReport& report);

// What the plain-words line that closes a report says, the same in the tool's text and on the
// published page: a better red or blue verdict first (with the chance of it by luck, the smaller
// corrected p-value of the better ones); else too few draws, fewer reds than random, or not
// distinguishable, as the red verdict is. `chance` is 1 unless the line is `better`.
struct CClosingLine {
    Verdict verdict = Verdict::tooFew;
    double chance = 1;
};
CClosingLine closingLineOf(const CBacktestReport& report, const CVerdicts& verdicts);

// True when some target of the run published a 1st or 2nd prize amount, so the expectation
// with them differs from the fair one.
bool hasTopAmounts(const CBacktestReport& report);
