// The arithmetic shared by the vertical and horizontal layouts.
#pragma once

#include <vector>

namespace dui {

// Lengths along the main axis: fixed[i] > 0 keeps that length, 0 shares what is left equally
// (the last sharer takes the remainder). gaps holds padding before + after each child; spacing
// lies between neighbours. Lengths never go below 0.
std::vector<int> distributeLengths(const std::vector<int>& fixed, const std::vector<int>& gaps, int available,
                                   int spacing);

} // namespace dui
