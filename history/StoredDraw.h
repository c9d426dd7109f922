// A draw as a history file or the data server's store holds it: its numbers, its jackpot
// result and date, and how good its source is; and the prize pool published after a draw.
#pragma once

#include "core/Records.h"

#include <cstdint>

// How much a stored draw is worth: a better source replaces a worse one, never the other way.
enum class DrawSource : std::int32_t {
    sample = 0,        // generated sample history
    numbersOnly = 1,   // numbers and date, jackpot unknown (winners and bonus 0)
    withPrizes = 2,    // numbers, date and the published jackpot result
    operatorEntry = 3, // added or corrected by hand
};

struct CStoredDraw {
    DrawRecord numbers{};  // issue yy*1000+n, six reds, blue
    WinnerRecord winner{}; // issue, jackpot winners, jackpot per winner, draw day yyyymmdd
    DrawSource source = DrawSource::numbersOnly;
};

// The prize pool as published after one draw.
struct CPoolReading {
    std::int32_t day = 0; // draw day yyyymmdd the reading belongs to
    std::int64_t yuan = 0;
};
