// The texts of the draw-history panel: the countdown to the next draw, the prize pool and the
// cells of the table of the 13 newest draws.
#pragma once

#include "core/DrawFreshness.h"
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Renews AppState.countdownText from AppState.serverTime. A clock the draw calendar cannot
// express (a negative one) leaves the text as it was.
void UpdateCountdown();

// AppState's newest draw with its day when the draws are behind the calendar at its clock (a
// result is overdue): the next issue is then a guess, and the panels name draws by their day.
std::optional<CDatedDraw> drawsBehindCalendar();

// The countdown from `serverTime` to the next draw time (21:30 Beijing time on a Tuesday, Thursday
// or Sunday); the zero text at the draw time itself, the next draw's countdown a second later.
// "距离开奖时间：…", or with `namingTheDay` "距离12月20日开奖：…". Nothing when the clock cannot be
// expressed (a negative one).
std::optional<std::wstring> countdownTextAt(std::int64_t serverTime, bool namingTheDay = false);

// What the panel shows for a value the feed did not give.
inline constexpr const wchar_t* unknownText = L"—";

// "奖池: ..." in units of 10 000 yuan, with 亿 from 100 000 000 on; yuan below 10 000 are dropped.
// "奖池: —" for an unknown pool (a negative one: the feed had none for its newest draw).
std::wstring FormatPrizePool(std::int64_t pool);

// The six header captions, in column order.
const std::array<std::wstring, 6>& drawHistoryCaptions();

// The six cells of one table line: date, winners and prize come from `winner`, issue and numbers
// from `draw`; a missing record (null) leaves its cells empty, an unknown (negative) count or
// prize reads "—".
std::array<std::wstring, 6> drawLineTexts(const DrawRecord* draw, const WinnerRecord* winner);

// The record at `index` if the list holds it, else null.
template <typename Record>
const Record* recordAt(const std::vector<Record>& list, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[index] : nullptr;
}
