// The lottery's records: plain fixed-length sequences of signed 32-bit integers addressed by
// position, and the notice a server sends for newer builds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Issue number, six red numbers (in the order the feed gives them), the blue number.
using DrawRecord = std::array<std::int32_t, 8>;

// Issue number, jackpot winners, jackpot prize per winner in yuan, draw date yyyymmdd.
using WinnerRecord = std::array<std::int32_t, 4>;

// Day made yyyymmdd, issue number predicted, six red numbers, the blue number.
using PredictionRecord = std::array<std::int32_t, 9>;

// Positions shared by several readers.
namespace record {
inline constexpr int drawIssue = 0;
inline constexpr int drawFirstRed = 1;
inline constexpr int drawBlue = 7;
inline constexpr int winnerCount = 1;
inline constexpr int winnerBonus = 2;
inline constexpr int winnerOpenDay = 3;
inline constexpr int predictionDay = 0;
inline constexpr int predictionDraw = 1;
inline constexpr int predictionFirstRed = 2;
inline constexpr int predictionBlue = 8;
// A jackpot count or amount, or the prize pool, that the feed does not give: unknown, shown as
// "—" and never as 0 (a published 0, a draw without a jackpot winner, stays 0).
inline constexpr std::int32_t unknownValue = -1;
} // namespace record

// A notice from the server, meant for builds newer than this one.
struct PosterRecord {
    std::int32_t shown = 0; // 1 on the one notice the main window shows at present
    std::wstring msg;
    std::wstring url;
    std::int32_t build = 0;
};
