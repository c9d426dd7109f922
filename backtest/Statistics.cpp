/*
 * Turns per-draw values and simulated counts into the report's intervals, p-values and fit
 * statistic. The functions keep no state between calls. studentT975 supplies the width of
 * blockInterval, and fitBins has to run before chiSquare, which divides by the expectations laid
 * out there.
 */
#include "backtest/Statistics.h"

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double minimumExpected = 5;

} // namespace

double studentT975(int degrees)
{
    // Boost throws on zero or negative degrees, hence the floor of 1.
    return boost::math::quantile(boost::math::students_t(std::max(degrees, 1)), 0.975);
}

CInterval blockInterval(const std::vector<double>& drawValues, double lowest, double highest)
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
    // The sample variance (n - 1), divided by n again for the mean. Values 1, 2, 3 give mean 2,
    // error 0.577 and, with t(2) = 4.303, 2 +- 2.48; limits of 0 and 6 clip that to 0 .. 4.48.
    const double standardError = std::sqrt(squares / static_cast<double>(n - 1) / static_cast<double>(n));
    const double half = studentT975(static_cast<int>(n - 1)) * standardError;
    out.low = std::max(lowest, out.value - half);
    out.high = std::min(highest, out.value + half);
    return out;
}

std::pair<double, double> holm(double first, double second)
{
    const bool firstSmaller = first <= second;
    // 0.04 and 0.01 become 0.04 and 0.02; 0.03 and 0.04 both become 0.06, as the larger may not
    // fall below the corrected smaller one.
    const double smaller = std::min(1.0, 2 * std::min(first, second));
    const double larger = std::min(1.0, std::max(smaller, std::max(first, second)));
    return firstSmaller ? std::pair{smaller, larger} : std::pair{larger, smaller};
}

double upperTailPValue(const std::vector<std::int64_t>& simulated, std::int64_t observed)
{
    const auto asHigh = std::count_if(simulated.begin(), simulated.end(),
                                      [observed](std::int64_t value) { return value >= observed; });
    return static_cast<double>(asHigh + 1) / static_cast<double>(simulated.size() + 1);
}

CNullRange nullRange(std::vector<std::int64_t>& values, double divisor)
{
    if (values.empty() || divisor <= 0)
        return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
        // The nearest rank: 1000 values give the indices 25, 500 and 974.
        const auto index =
            static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)));
        return static_cast<double>(values[index]) / divisor;
    };
    return {at(0.025), at(0.5), at(0.975)};
}

CFitBins fitBins(const RedHitShares& probabilities, std::int64_t tickets)
{
    constexpr int top = lottery::redHitKinds - 1;
    CFitBins out;
    // Pool from the top: the last bin grows downwards until it expects enough tickets.
    int from = top;
    double pooled = probabilities[top] * static_cast<double>(tickets);
    // With hypergeometric shares and 500 tickets, 4 or more hits expect about 2.45, so 3 hits join
    // them: 28.9, pooledFrom 3, four bins.
    while (from > 0 && pooled < minimumExpected)
        pooled += probabilities[--from] * static_cast<double>(tickets);
    for (int k = 0; k < from; ++k)
        if (probabilities[k] * static_cast<double>(tickets) < minimumExpected)
            return out; // the low bins are short too: too few tickets
    // A single bin holding every ticket leaves nothing to compare; out still has no bins, and
    // chiSquare then returns 0.
    if (from < 1)
        return out;
    out.pooledFrom = from;
    out.bins = from + 1;
    for (int k = 0; k < from; ++k)
        out.expected[k] = probabilities[k] * static_cast<double>(tickets);
    out.expected[from] = pooled;
    return out;
}

double chiSquare(const CFitBins& bins, const RedHitCounts& counts)
{
    double statistic = 0;
    for (int bin = 0; bin < bins.bins; ++bin) {
        double observed = 0;
        // The last bin sums the counts from pooledFrom up, to match its pooled expectation.
        for (int k = bin; k <= (bin == bins.pooledFrom ? lottery::redHitKinds - 1 : bin); ++k)
            observed += static_cast<double>(counts[k]);
        const double difference = observed - bins.expected[bin];
        statistic += difference * difference / bins.expected[bin];
    }
    return statistic;
}
