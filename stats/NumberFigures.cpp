/*
 * Works out how often and how recently each number came up. windowFigures marks the numbers of
 * each draw in the window in presence tables, figuresOf turns these into counts, runs and heat
 * against the range from chanceRange, and absencesOver then replaces the absence with one taken
 * over all draws. That order matters: figuresOf resets each entry and sets the number that
 * absencesOver looks for.
 */
#include "stats/NumberFigures.h"

#include <boost/math/distributions/binomial.hpp>

#include <algorithm>
#include <cstdint>

namespace {

// The smallest k with P(X <= k) >= q for X ~ Bin(n, p): Boost's quantile rounded up to the
// next whole count.
int binomialQuantile(int n, double p, double q)
{
    // With no trials or no chance the count can only be 0, so this is answered without Boost.
    if (n <= 0 || p <= 0)
        return 0;
    if (p >= 1)
        return n;
    using RoundUp = boost::math::policies::policy<
        boost::math::policies::discrete_quantile<boost::math::policies::integer_round_up>>;
    return static_cast<int>(
        boost::math::quantile(boost::math::binomial_distribution<double, RoundUp>(n, p), q));
}

// presence[k]: the number is in draw k (0 the newest).
template <std::size_t Size>
void figuresOf(const std::vector<std::array<bool, Size + 1>>& presence, std::array<CNumberFigures, Size>& out,
               const CChanceRange& range)
{
    const int n = static_cast<int>(presence.size());
    for (std::size_t v = 1; v <= Size; ++v) {
        CNumberFigures& f = out[v - 1];
        f = CNumberFigures{};
        f.number = static_cast<int>(v);
        f.absence = n;
        int run = 0;
        // Newest first, so the first hit gives the absence. Absent, present, absent, absent gives
        // count 1, absence 1 and longestAbsence 2.
        for (int k = 0; k < n; ++k) {
            if (presence[std::size_t(k)][v]) {
                if (f.count++ == 0)
                    f.absence = k;
                run = 0;
            } else {
                f.longestAbsence = std::max(f.longestAbsence, ++run);
            }
        }
        f.heat = f.count > range.high ? EHeat::hot : f.count < range.low ? EHeat::cold : EHeat::usual;
    }
}

bool holdsRed(const DrawRecord& draw, int number)
{
    for (int p = record::drawFirstRed; p < record::drawFirstRed + lottery::redsPerDraw; ++p)
        if (draw[p] == number)
            return true;
    return false;
}

// Draws since each number last came up, over all draws loaded; those never seen have all of them.
void absencesOver(const std::vector<DrawRecord>& draws, CWindowFigures& figures)
{
    const int loaded = static_cast<int>(std::min<std::size_t>(draws.size(), INT32_MAX));
    auto absenceOf = [&](CNumberFigures& f, auto holds) {
        f.absence = loaded;
        f.neverSeen = true;
        // Stops at the newest draw that holds the number: with a window of 50 and that draw at
        // index 120, the absence goes from 50 to 120.
        for (int k = 0; k < loaded; ++k) {
            if (holds(draws[std::size_t(k)], f.number)) {
                f.absence = k;
                f.neverSeen = false;
                return;
            }
        }
    };
    for (CNumberFigures& f : figures.reds)
        absenceOf(f, holdsRed);
    for (CNumberFigures& f : figures.blues)
        absenceOf(f, [](const DrawRecord& draw, int number) { return draw[record::drawBlue] == number; });
}

} // namespace

CChanceRange chanceRange(int n, double p)
{
    // For n = 50 and p = 1/16 the mean is 3.125, low is 1 and high is 6: a count of 0 is cold, 7
    // is hot.
    n = std::max(n, 0);
    return {n * p, binomialQuantile(n, p, numberStats::lowerTail),
            binomialQuantile(n, p, numberStats::upperTail)};
}

CWindowFigures windowFigures(const std::vector<DrawRecord>& draws, int wanted)
{
    CWindowFigures figures;
    // A negative count is raised to 0 before the cast, since std::size_t would wrap it to a huge
    // value and take in all draws.
    figures.drawsUsed =
        static_cast<int>(std::min<std::size_t>(std::size_t(std::max(wanted, 0)), draws.size()));
    const int n = figures.drawsUsed;
    figures.red = chanceRange(n, double(lottery::redsPerDraw) / lottery::redMax);
    figures.blue = chanceRange(n, 1.0 / lottery::blueMax);

    std::vector<std::array<bool, lottery::redMax + 1>> reds(static_cast<std::size_t>(n));
    std::vector<std::array<bool, lottery::blueMax + 1>> blues(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const DrawRecord& draw = draws[std::size_t(k)];
        // The range check keeps the number a valid index into the row; column 0 stays unused.
        for (int p = record::drawFirstRed; p < record::drawFirstRed + lottery::redsPerDraw; ++p)
            if (draw[p] >= 1 && draw[p] <= lottery::redMax)
                reds[std::size_t(k)][std::size_t(draw[p])] = true;
        if (draw[record::drawBlue] >= 1 && draw[record::drawBlue] <= lottery::blueMax)
            blues[std::size_t(k)][std::size_t(draw[record::drawBlue])] = true;
    }
    figuresOf(reds, figures.reds, figures.red);
    figuresOf(blues, figures.blues, figures.blue);
    absencesOver(draws, figures);
    return figures;
}
