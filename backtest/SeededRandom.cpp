/*
 * Makes repeatable random numbers from a seed with unsigned 64-bit arithmetic, whose overflow
 * wraps by definition. Next steps the state by a constant and scrambles it, Below brings the
 * result into a range, and randomNumbers draws a ticket from that; mixSeed and passSeed derive
 * separate seeds by the same scrambling.
 */
#include "backtest/SeededRandom.h"

#include <algorithm>

namespace {
constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ULL;

std::uint64_t finalise(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
} // namespace

std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t key)
{
    return finalise(finalise(seed + golden) + key * golden);
}

unsigned int passSeed(std::uint64_t seed, std::int32_t issue, int pass)
{
    // Eight keys per issue, so passes 0 to 7 never share one: issue 10, pass 3 gives 83.
    const std::uint64_t key = static_cast<std::uint64_t>(issue) * 8 + static_cast<std::uint64_t>(pass);
    return static_cast<unsigned int>(mixSeed(seed, key) >> 32);
}

std::uint64_t CSeededRandom::Next()
{
    state += golden;
    return finalise(state);
}

std::uint32_t CSeededRandom::Below(std::uint32_t bound)
{
    // The largest multiple of `bound` that fits in 32 bits; values above it would favour the
    // low numbers.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % bound;
    // Rejections are rare: for a bound of 33 only the top 4 of the 2^32 values are drawn again.
    // `bound` must not be 0.
    while (true) {
        const std::uint64_t value = Next() >> 32;
        if (value < limit)
            return static_cast<std::uint32_t>(value % bound);
    }
}

CRandomNumbers randomNumbers(CSeededRandom& random)
{
    std::array<std::int32_t, lottery::redMax> pool{};
    for (int i = 0; i < lottery::redMax; ++i)
        pool[i] = i + 1;
    CRandomNumbers out;
    // The first six places of a partial Fisher-Yates shuffle.
    for (std::uint32_t i = 0; i < lottery::redsPerDraw; ++i) {
        // `j` starts at `i`, so places already filled stay untouched and no red repeats.
        const std::uint32_t j = i + random.Below(lottery::redMax - i);
        std::swap(pool[i], pool[j]);
        out.reds[i] = pool[i];
    }
    std::sort(out.reds.begin(), out.reds.end());
    out.blue = static_cast<std::int32_t>(random.Below(lottery::blueMax)) + 1;
    return out;
}
