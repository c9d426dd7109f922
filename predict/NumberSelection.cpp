#include "predict/NumberSelection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct CCandidate {
    std::int32_t number;
    fann_type score;
};

// Candidates numbered 1.. in ascending order, scored from `first` on.
std::vector<CCandidate> candidates(const DrawScores& scores, int first, int count)
{
    std::vector<CCandidate> list;
    list.reserve(count);
    for (int n = 1; n <= count; ++n)
        list.push_back({n, scores[first + n - 1]});
    return list;
}

// A score that is not a number ranks lowest, so the ordering stays strict and weak.
fann_type rankOf(fann_type score)
{
    return std::isnan(score) ? -std::numeric_limits<fann_type>::infinity() : score;
}

bool higherScore(const CCandidate& a, const CCandidate& b)
{
    return rankOf(a.score) > rankOf(b.score);
}

} // namespace

CSelectedNumbers selectNumbers(const DrawScores& scores)
{
    CSelectedNumbers chosen;

    std::vector<CCandidate> reds = candidates(scores, 0, predictor::redCount);
    std::nth_element(reds.begin(), reds.begin() + (lottery::redsPerDraw - 1), reds.end(), higherScore);
    for (int i = 0; i < lottery::redsPerDraw; ++i)
        chosen.reds[i] = reds[i].number;
    std::sort(chosen.reds.begin(), chosen.reds.end());

    // The first of the highest scores in ascending order of number is the lowest such number;
    // a stable ordering by descending score would put it first too.
    const std::vector<CCandidate> blues = candidates(scores, predictor::redCount, predictor::blueCount);
    chosen.blue = std::min_element(blues.begin(), blues.end(), higherScore)->number;
    return chosen;
}
