// The calls of one predictor pass written out step by step, independent of the predictor's own
// code, with the training loop unrolled (when asked) so that the epochs can be counted. The library's own
// training call runs the same loop: one epoch, then stop when no output is off by the limit.
#pragma once

#include "core/Records.h"

#include <floatfann.h>

#include <array>
#include <vector>

struct CReferencePass {
    std::array<fann_type, 49> scores{};
    unsigned int epochs = 0;
    unsigned int bitFail = 0;
};

// Needs at least 37 draws, newest first. With `countEpochs` false it trains with the library's
// own call instead of the unrolled loop and leaves `epochs` at 0.
CReferencePass runReferencePass(const std::vector<DrawRecord>& draws, bool countEpochs = true);
