// The six best red numbers and the best blue number of one pass's scores.
#pragma once

#include "predict/Predictor.h"

#include <array>
#include <cstdint>

struct CSelectedNumbers {
    RedNumbers reds{}; // ascending
    std::int32_t blue = 0;
};

// Reds: the six highest of the 33 red scores (a partial selection, so which of several reds
// tied at sixth place is taken is not defined), stored ascending. Blue: the highest of the 16
// blue scores, the lowest number among equal highest scores. Blue scores never affect the reds.
CSelectedNumbers selectNumbers(const DrawScores& scores);
