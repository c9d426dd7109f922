#include "backtest/ExactBaseline.h"

namespace {

double choose(int n, int k)
{
    double value = 1;
    for (int i = 1; i <= k; ++i)
        value = value * (n - k + i) / i;
    return value;
}

constexpr double blueHit = 1.0 / lottery::blueMax;

} // namespace

RedHitShares redHitProbabilities()
{
    RedHitShares p{};
    constexpr int picked = lottery::redsPerDraw, misses = lottery::redMax - picked;
    const double all = choose(lottery::redMax, picked);
    for (int k = 0; k <= picked; ++k)
        p[k] = choose(picked, k) * choose(misses, picked - k) / all;
    return p;
}

std::array<double, lottery::prizeLevels> prizeProbabilities()
{
    const RedHitShares red = redHitProbabilities();
    std::array<double, lottery::prizeLevels> p{};
    for (int k = 0; k <= lottery::redsPerDraw; ++k)
        for (const bool blue : {true, false})
            if (const int level = prizeLevel(k, blue))
                p[level - 1] += red[k] * (blue ? blueHit : 1 - blueHit);
    return p;
}

CExactBaseline exactBaseline(const std::vector<DrawPrizeAmounts>& targets)
{
    CExactBaseline exact;
    exact.redHitProbabilities = redHitProbabilities();
    for (int k = 0; k <= lottery::redsPerDraw; ++k)
        exact.meanRedHits += k * exact.redHitProbabilities[k];
    exact.blueHitRate = blueHit;
    exact.prizeProbabilities = prizeProbabilities();
    double expectedYuan = 0;
    for (const DrawPrizeAmounts& published : targets)
        for (int level = 1; level <= lottery::prizeLevels; ++level)
            expectedYuan += exact.prizeProbabilities[level - 1] * prizeYuan(level, published).value_or(0);
    if (!targets.empty())
        exact.returnPerYuan = expectedYuan / (static_cast<double>(targets.size()) * lottery::ticketYuan);
    return exact;
}
