#include "backtest/Statistics.h"

#include <cmath>

namespace {

constexpr double minimumExpected = 5;

// Student's t, 0.975 quantile, 1 to 30 degrees of freedom.
constexpr double tTable[30] = {12.7062, 4.3027, 3.1824, 2.7764, 2.5706, 2.4469, 2.3646, 2.3060,
                               2.2622,  2.2281, 2.2010, 2.1788, 2.1604, 2.1448, 2.1314, 2.1199,
                               2.1098,  2.1009, 2.0930, 2.0860, 2.0796, 2.0739, 2.0687, 2.0639,
                               2.0595,  2.0555, 2.0518, 2.0484, 2.0452, 2.0423};

} // namespace

double studentT975(int degrees)
{
    if (degrees < 1)
        degrees = 1;
    if (degrees <= 30)
        return tTable[degrees - 1];
    // Cornish-Fisher expansion around the normal quantile; better than 1e-4 from 30 on.
    const double z = 1.959964, n = degrees;
    return z + (z * z * z + z) / (4 * n) + (5 * std::pow(z, 5) + 16 * z * z * z + 3 * z) / (96 * n * n);
}

CInterval blockInterval(const std::vector<double>& drawValues)
{
    CInterval out;
    const std::size_t n = drawValues.size();
    if (n == 0)
        return out;
    double sum = 0;
    for (double value : drawValues)
        sum += value;
    out.value = sum / static_cast<double>(n);
    out.low = out.high = out.value;
    if (n < 2)
        return out;
    double squares = 0;
    for (double value : drawValues)
        squares += (value - out.value) * (value - out.value);
    const double standardError = std::sqrt(squares / static_cast<double>(n - 1) / static_cast<double>(n));
    const double half = studentT975(static_cast<int>(n - 1)) * standardError;
    out.low = out.value - half;
    out.high = out.value + half;
    return out;
}

CFitBins fitBins(const RedHitShares& probabilities, std::int64_t tickets)
{
    CFitBins out;
    // Pool from the top: the last bin grows downwards until it expects enough tickets.
    int from = lottery::redsPerDraw;
    double top = probabilities[from] * static_cast<double>(tickets);
    while (from > 0 && top < minimumExpected)
        top += probabilities[--from] * static_cast<double>(tickets);
    for (int k = 0; k < from; ++k)
        if (probabilities[k] * static_cast<double>(tickets) < minimumExpected)
            return out; // the low bins are short too: too few tickets
    if (from < 1)
        return out;
    out.pooledFrom = from;
    out.bins = from + 1;
    for (int k = 0; k < from; ++k)
        out.expected[k] = probabilities[k] * static_cast<double>(tickets);
    out.expected[from] = top;
    return out;
}

double chiSquare(const CFitBins& bins, const RedHitCounts& counts)
{
    double statistic = 0;
    for (int bin = 0; bin < bins.bins; ++bin) {
        double observed = 0;
        for (int k = bin; k <= (bin == bins.pooledFrom ? lottery::redsPerDraw : bin); ++k)
            observed += static_cast<double>(counts[k]);
        const double difference = observed - bins.expected[bin];
        statistic += difference * difference / bins.expected[bin];
    }
    return statistic;
}
