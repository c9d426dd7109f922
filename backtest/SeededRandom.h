// Random numbers the backtest can repeat: SplitMix64 streams keyed by the run's seed and what
// they are for. Our own few lines instead of <random>, whose distributions differ between
// standard libraries, so a seed gives the same report everywhere.
#pragma once

#include "core/LotteryRules.h"

#include <array>
#include <cstdint>

// Mixes a key into a seed (the SplitMix64 finaliser over seed + key).
std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t key);

// The library seed of pass `pass` (0 to 4) for the target draw `issue` (yyyynnn).
unsigned int passSeed(std::uint64_t seed, std::int32_t issue, int pass);

class CSeededRandom {
public:
    explicit CSeededRandom(std::uint64_t seed) : state(seed) {}

    std::uint64_t Next();
    // Uniform in 0 .. bound - 1, without bias (rejection of the short last stretch).
    std::uint32_t Below(std::uint32_t bound);

private:
    std::uint64_t state;
};

// A uniform random ticket or draw: six distinct reds of 1-33 (ascending) and a blue of 1-16.
struct CRandomNumbers {
    RedNumbers reds{};
    std::int32_t blue = 0;
};
CRandomNumbers randomNumbers(CSeededRandom& random);
