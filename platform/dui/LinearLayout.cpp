/*
 * Splits the available length among children in two passes: the first subtracts spacing, gaps and
 * fixed lengths, the second hands out what is left.
 */
#include "platform/dui/LinearLayout.h"

namespace dui {

std::vector<int> distributeLengths(const std::vector<int>& fixed, const std::vector<int>& gaps, int available,
                                   int spacing)
{
    const std::size_t n = fixed.size();
    std::vector<int> lengths(n, 0);
    if (n == 0)
        return lengths;
    long long rest = available - static_cast<long long>(spacing) * static_cast<long long>(n - 1);
    int sharers = 0;
    for (std::size_t i = 0; i < n; ++i) {
        rest -= gaps[i];
        if (fixed[i] > 0)
            rest -= fixed[i];
        else
            ++sharers;
    }
    // Available 101, spacing 5, no gaps and fixed {30, 0, 0} leave 61: share 30, remainder 1,
    // lengths 30, 30, 31. A rest of 0 or below gives sharers 0.
    const long long share = sharers > 0 && rest > 0 ? rest / sharers : 0;
    long long remainder = sharers > 0 && rest > 0 ? rest - share * sharers : 0;
    int seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i] > 0) {
            lengths[i] = fixed[i];
            continue;
        }
        ++seen;
        lengths[i] = static_cast<int>(share + (seen == sharers ? remainder : 0));
    }
    return lengths;
}

} // namespace dui
