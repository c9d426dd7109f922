// One pass of the predictor: a 49-49-49 network trained on the 37 newest draws, each draw taught
// to map to the draw that followed it, then run on the newest draw.
#pragma once

#include "core/LotteryRules.h"
#include "core/Records.h"

#include <floatfann.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace predictor {
inline constexpr int redCount = lottery::redMax;         // red r sits at position r - 1
inline constexpr int blueCount = lottery::blueMax;       // blue b sits at position 33 + b - 1
inline constexpr int patternSize = redCount + blueCount; // 49
inline constexpr int pairCount = 36;
inline constexpr std::size_t drawsPerPass = pairCount + 1; // 37: only the newest draws count
inline constexpr unsigned int maxEpochs = 1000000;
} // namespace predictor

// 1.0 at the positions of a draw's six reds and its blue, 0.0 elsewhere.
using DrawPattern = std::array<fann_type, predictor::patternSize>;
// The network's 49 outputs for the newest draw, in pattern positions; each in (-1, 1).
using DrawScores = std::array<fann_type, predictor::patternSize>;

// What a pass can tell besides its scores, for tests and benchmarks.
struct CPassStats {
    unsigned int bitFail = 0; // outputs off their target by 0.2 or more after the last epoch
};

// The pattern of `draw`. The issue number takes no part. A ball outside 1-33 (red) or 1-16
// (blue), such as a ball missing from the feed and read as 0, sets no position.
DrawPattern encodeDraw(const DrawRecord& draw);

// Clears the 49 values at `row` in full, then sets the draw's ones.
void encodeDrawInto(const DrawRecord& draw, fann_type* row);

// Fills pair k of `data` (36 pairs, 49 in, 49 out) with draws[k + 1] -> draws[k].
// Needs at least 37 draws; reads none beyond the 37th.
void fillTrainingPairs(fann_train_data& data, const std::vector<DrawRecord>& draws);

// One full pass over the 37 newest of `draws` (newest first). Gives no scores, and creates
// nothing, when fewer than 37 draws are given; gives no scores when the library cannot create
// the network or the training set. Writes nothing shared; may take long (training). With a
// `seed` the initial weights are drawn from the C random generator seeded with it, so the same
// draws and seed give the same scores, also with other passes running beside it.
std::optional<DrawScores> scoreNextDraw(const std::vector<DrawRecord>& draws, CPassStats* stats = nullptr,
                                        std::optional<unsigned int> seed = std::nullopt);
