// A realistic AppState for pictures and benchmarks: 60 draws, 13 jackpot results and ten
// predictions, some of which hit. Deterministic, so the same picture comes out every run.
#pragma once

#include "core/AppState.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace canvasSample {

inline std::uint32_t nextRandom(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Six distinct reds in draw order and a blue.
inline void pickNumbers(std::uint32_t& state, std::int32_t* reds, std::int32_t& blue)
{
    for (int i = 0; i < 6;) {
        const std::int32_t v = static_cast<std::int32_t>(nextRandom(state) % 33 + 1);
        if (std::find(reds, reds + i, v) == reds + i)
            reds[i++] = v;
    }
    blue = static_cast<std::int32_t>(nextRandom(state) % 16 + 1);
}

// yyyymmdd of a UTC time.
inline std::int32_t dayOf(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// Issue 14082 (2014-07-15, a Tuesday) is the newest draw; the clock stands on the next Wednesday.
inline void fill(CAppState& state)
{
    state = CAppState{};
    std::uint32_t seed = 20140715;
    state.serverTime = 1405490400; // 2014-07-16 14:00 in China
    state.prizePool = 312456789;
    std::time_t drawDay = 1405425600; // 2014-07-15 12:00 UTC, a Tuesday
    for (int k = 0; k < 60; ++k) {
        DrawRecord draw{};
        draw[0] = 14082 - k;
        pickNumbers(seed, &draw[1], draw[7]);
        state.draws.push_back(draw);
        if (k < 13) {
            const std::int32_t winners = static_cast<std::int32_t>(nextRandom(seed) % 12);
            const std::int32_t bonus =
                winners ? 5000000 + static_cast<std::int32_t>(nextRandom(seed) % 5000000) : 0;
            state.winnerRecords.push_back({draw[0], winners, bonus, dayOf(drawDay)});
        }
        // Back from Tuesday to Sunday (2 days), Sunday to Thursday (3), Thursday to Tuesday (2).
        drawDay -= 86400 * (k % 3 == 1 ? 3 : 2);
    }
    // Ten predictions for the ten draws before the newest; the last one is for the next draw.
    for (int i = 0; i < 10; ++i) {
        PredictionRecord p{};
        p[0] = 20140601 + i;
        p[1] = 14074 + i;
        const DrawRecord* draw = i < 9 ? &state.draws[8 - i] : nullptr;
        pickNumbers(seed, &p[2], p[8]);
        if (draw) {
            // Borrow a few of the draw's numbers so that the hit columns show something.
            for (int h = 0; h < i % 4; ++h)
                if (std::find(&p[2], &p[8], (*draw)[1 + h]) == &p[8])
                    p[2 + h] = (*draw)[1 + h];
            if (i % 3 == 0)
                p[8] = (*draw)[7];
        }
        std::sort(&p[2], &p[8]);
        state.predictions.push_back(p);
    }
    state.historyFirst = 0;
    state.historyEnd = 10;
    state.nextDraw = 14083;
}

} // namespace canvasSample
