/*
 * Checks how six reds and one blue are picked from a table of scores. Each case gives a default
 * score per colour and a few exceptions; scoresOf expands them into the full array, and the single
 * test compares the selection with the expected numbers and with rules that hold for every case.
 */
#include "predict/NumberSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// One exception to the default score. The number counts from 1 within its colour, so red 5 and
// blue 5 are separate entries.
struct CScore {
    bool blue;
    int number;
    fann_type score;
};

struct CSelectionCase {
    const char* name;
    fann_type redRest;  // score of every red not listed
    fann_type blueRest; // score of every blue not listed
    std::vector<CScore> scores;
    std::optional<std::array<std::int32_t, 6>> reds; // none: any six may be taken
    std::int32_t blue;
};

// Every ordered comparison with this value is false, so a plain "greater than" cannot rank it; the
// last case expects it to lose even against 0.
const fann_type notANumber = std::nanf("");

// clang-format off
const CSelectionCase selectionCases[] = {
    {"reds stored ascending, not in score order", -0.5f, -0.5f,
     {{false, 31, 0.9f}, {false, 7, 0.8f}, {false, 25, 0.7f}, {false, 12, 0.6f}, {false, 19, 0.5f},
      {false, 3, 0.4f}, {false, 4, 0.3f}, {true, 9, 0.2f}},
     std::array<std::int32_t, 6>{3, 7, 12, 19, 25, 31}, 9},
    {"blue tie goes to the lower number", -0.5f, -0.5f,
     {{false, 1, 0.1f}, {false, 2, 0.1f}, {false, 3, 0.1f}, {false, 4, 0.1f}, {false, 5, 0.1f}, {false, 6, 0.1f},
      {true, 12, 0.9f}, {true, 5, 0.9f}, {true, 16, 0.9f}, {true, 1, 0.8f}},
     std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}, 5},
    {"blue scores above every red never enter the reds", -0.5f, 0.99f,
     {{false, 31, 0.9f}, {false, 7, 0.8f}, {false, 25, 0.7f}, {false, 12, 0.6f}, {false, 19, 0.5f},
      {false, 3, 0.4f}, {true, 16, 0.995f}},
     std::array<std::int32_t, 6>{3, 7, 12, 19, 25, 31}, 16},
    {"negative scores, the last red and the last blue", -0.9f, -0.9f,
     {{false, 1, -0.1f}, {false, 2, -0.1f}, {false, 3, -0.2f}, {false, 4, -0.3f}, {false, 5, -0.4f},
      {false, 33, -0.05f}, {true, 16, -0.2f}, {true, 15, -0.3f}},
     std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 33}, 16},
    {"all equal: any six reds, blue 1", 0.0f, 0.0f, {}, std::nullopt, 1},
    {"a score that is not a number ranks lowest", 0.0f, 0.0f,
     {{false, 1, notANumber}, {false, 28, 0.5f}, {false, 29, 0.5f}, {false, 30, 0.5f}, {false, 31, 0.5f},
      {false, 32, 0.5f}, {false, 33, 0.5f}, {true, 1, notANumber}, {true, 2, 0.3f}},
     std::array<std::int32_t, 6>{28, 29, 30, 31, 32, 33}, 2},
};
// clang-format on

DrawScores scoresOf(const CSelectionCase& c)
{
    DrawScores scores;
    std::fill_n(scores.begin(), predictor::redCount, c.redRest);
    std::fill(scores.begin() + predictor::redCount, scores.end(), c.blueRest);
    // Reds fill the front of the array and blues follow, both counted from 1: red 31 goes to index
    // 30 and blue 9 to redCount + 8.
    for (const CScore& s : c.scores)
        scores[(s.blue ? predictor::redCount : 0) + s.number - 1] = s.score;
    return scores;
}

TEST(SelectNumbers, Cases)
{
    for (const CSelectionCase& c : selectionCases) {
        // Adds the case name to any failure inside the loop.
        SCOPED_TRACE(c.name);
        const CSelectedNumbers chosen = selectNumbers(scoresOf(c));
        EXPECT_TRUE(std::is_sorted(chosen.reds.begin(), chosen.reds.end()));
        // The sorted check accepts equal neighbours, so a set is needed to prove that the six
        // differ.
        EXPECT_EQ(std::set<std::int32_t>(chosen.reds.begin(), chosen.reds.end()).size(), 6u);
        EXPECT_GE(chosen.reds.front(), 1);
        EXPECT_LE(chosen.reds.back(), 33);
        // When all scores are equal no particular six are expected, and only the general checks
        // above apply to the reds.
        if (c.reds) {
            EXPECT_EQ(chosen.reds, *c.reds);
        }
        EXPECT_EQ(chosen.blue, c.blue);
    }
}

} // namespace
