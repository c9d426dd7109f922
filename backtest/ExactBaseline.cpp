/*
 * Works out exactly what a uniform random ticket is worth, without simulation. The red-hit
 * distribution is combined with the independent blue hit into a chance per prize level, and those
 * chances weigh the prize amounts of the given draws. exactBaseline gathers the results for the
 * report, with one return over all levels and one without the published top prizes.
 */
#include "backtest/ExactBaseline.h"

#include <boost/math/distributions/hypergeometric.hpp>

namespace {

constexpr double blueHit = 1.0 / lottery::blueMax;
// Levels from here down pay fixed amounts; the 1st and 2nd pay what the draw published.
constexpr int firstFixedLevel = 3;

} // namespace

RedHitShares redHitProbabilities()
{
    // Of the 33 reds, the 6 drawn are "marked"; a ticket picks 6: its hits are hypergeometric.
    const boost::math::hypergeometric_distribution<double> hits(lottery::redsPerDraw, lottery::redsPerDraw,
                                                                lottery::redMax);
    RedHitShares p{};
    for (int k = 0; k < lottery::redHitKinds; ++k)
        p[k] = boost::math::pdf(hits, static_cast<unsigned>(k));
    return p;
}

std::array<double, lottery::prizeLevels> prizeProbabilities()
{
    const RedHitShares red = redHitProbabilities();
    std::array<double, lottery::prizeLevels> p{};
    // Chances are added because several combinations of hits can share a level. Level 0 means no
    // prize; skipping it also keeps the index from becoming -1.
    for (int k = 0; k < lottery::redHitKinds; ++k)
        for (const bool blue : {true, false})
            if (const int level = prizeLevel(k, blue))
                p[level - 1] += red[k] * (blue ? blueHit : 1 - blueHit);
    return p;
}

CExactBaseline exactBaseline(const std::vector<DrawPrizeAmounts>& targets)
{
    CExactBaseline exact;
    exact.redHitProbabilities = redHitProbabilities();
    for (int k = 0; k < lottery::redHitKinds; ++k)
        exact.meanRedHits += k * exact.redHitProbabilities[k];
    exact.blueHitRate = blueHit;
    exact.prizeProbabilities = prizeProbabilities();
    double expectedYuan = 0, fairYuan = 0;
    for (const DrawPrizeAmounts& published : targets)
        for (int level = 1; level <= lottery::prizeLevels; ++level) {
            const double yuan = exact.prizeProbabilities[level - 1] * prizeYuan(level, published).value_or(0);
            expectedYuan += yuan;
            fairYuan += level >= firstFixedLevel ? yuan : 0;
        }
    if (!targets.empty()) {
        // One ticket per draw is enough: five would multiply winnings and cost alike.
        const double spent = static_cast<double>(targets.size()) * lottery::ticketYuan;
        exact.returnPerYuan = expectedYuan / spent;
        exact.fairReturnPerYuan = fairYuan / spent;
    }
    return exact;
}

bool isFairLevel(int level)
{
    return level >= firstFixedLevel && level <= lottery::prizeLevels;
}
