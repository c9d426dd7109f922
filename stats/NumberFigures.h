// The figures of the statistics window, from the draws alone: how often each red and blue number
// came up in the newest N draws, how long each has been away, what chance alone gives, and which
// counts lie outside what chance usually gives. No UI: the control paints what this computes.
#pragma once

#include "core/LotteryRules.h"
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <vector>

namespace numberStats {
// The windows the user chooses from, and the one shown first.
inline constexpr std::array<int, 3> windowChoices{30, 50, 100};
inline constexpr int defaultWindow = 50;
// The central part of the binomial distribution that counts "as chance gives": 90 %, so a count
// is hot above its 95th percentile and cold below its 5th.
inline constexpr double lowerTail = 0.05;
inline constexpr double upperTail = 0.95;
} // namespace numberStats

enum class EHeat { usual, hot, cold };

// One number over the window.
struct CNumberFigures {
    int number = 0;
    int count = 0;          // draws of the window that hold it
    int absence = 0;        // draws since it last came up, over all draws loaded: 0 when in the newest
    bool neverSeen = false; // in none of the draws loaded: absence is then their number, a lower bound
    int longestAbsence = 0; // longest run of draws of the window without it
    EHeat heat = EHeat::usual;
};

// The usual range of a count by chance alone: counts from low to high (both included) are usual.
struct CChanceRange {
    double mean = 0; // the count chance gives on average
    int low = 0;
    int high = 0;
};

struct CWindowFigures {
    int drawsUsed = 0; // the newest draws the figures cover; 0: no data
    CChanceRange red;
    CChanceRange blue;
    std::array<CNumberFigures, lottery::redMax> reds{};
    std::array<CNumberFigures, lottery::blueMax> blues{};
};

// The figures over the newest min(wanted, draws.size()) draws (`draws` newest first; a negative
// `wanted` counts as 0), except the absence, which looks back over all of `draws`: a number away
// longer than the window is not cut at its size. Numbers outside their range are left out; a
// red listed twice in one draw counts once.
CWindowFigures windowFigures(const std::vector<DrawRecord>& draws, int wanted);

// The usual range of Bin(n, p): from the 5th to the 95th percentile (the smallest k whose
// cumulative probability reaches 0.05, and 0.95).
CChanceRange chanceRange(int n, double p);
