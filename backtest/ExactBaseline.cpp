/*
 * Works out what random tickets score without simulating any. The red-hit probabilities feed the
 * prize probabilities, and exactBaseline weighs those with each draw's amounts to get the expected
 * return per yuan.
 */
#include "backtest/ExactBaseline.h"

namespace {

double choose(int n, int k)
{
    double value = 1;
    // Multiplying before dividing keeps each step a whole number, since after step i the value is
    // C(n - k + i, i). C(33, 6) comes to 1107568.
    for (int i = 1; i <= k; ++i)
        value = value * (n - k + i) / i;
    return value;
}

constexpr double blueHit = 1.0 / 16;

} // namespace

std::array<double, 7> redHitProbabilities()
{
    std::array<double, 7> p{};
    const double all = choose(33, 6);
    for (int k = 0; k <= 6; ++k)
        p[k] = choose(6, k) * choose(27, 6 - k) / all;
    return p;
}

std::array<double, backtest::prizeLevels> prizeProbabilities()
{
    const std::array<double, 7> red = redHitProbabilities();
    std::array<double, backtest::prizeLevels> p{};
    for (int k = 0; k <= 6; ++k)
        for (const bool blue : {true, false})
            if (const int level = prizeLevel(k, blue))
                p[level - 1] += red[k] * (blue ? blueHit : 1 - blueHit);
    return p;
}

CExactBaseline exactBaseline(const std::vector<DrawPrizeAmounts>& targets)
{
    CExactBaseline exact;
    exact.redHitProbabilities = redHitProbabilities();
    for (int k = 0; k <= 6; ++k)
        exact.meanRedHits += k * exact.redHitProbabilities[k];
    exact.blueHitRate = blueHit;
    exact.prizeProbabilities = prizeProbabilities();
    double expectedYuan = 0;
    for (const DrawPrizeAmounts& published : targets)
        for (int level = 1; level <= backtest::prizeLevels; ++level)
            expectedYuan += exact.prizeProbabilities[level - 1] * prizeYuan(level, published).value_or(0);
    // Without targets the return stays 0 instead of dividing by zero.
    if (!targets.empty())
        exact.returnPerYuan = expectedYuan / (static_cast<double>(targets.size()) * backtest::ticketYuan);
    return exact;
}
