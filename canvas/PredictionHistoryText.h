// What the prediction-history panel shows: the history window read in one step under the
// prediction-list lock, the hit code of a prediction and the texts of its line.
#pragma once

#include "core/DrawFreshness.h"
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Red hits × 10 + blue hit (0 or 1); -1 when the draw of the prediction's issue is not in
// `draws` (not drawn yet, or older than the list). The newest matching draw counts.
std::int32_t CountHits(const PredictionRecord& prediction, const std::vector<DrawRecord>& draws);

// The same against AppState.draws, which nobody writes after start-up.
std::int32_t CountHits(const PredictionRecord& prediction);

// One line of the panel: a prediction and its index in the prediction list.
struct CHistoryLine {
    int index = 0;
    PredictionRecord prediction{};
};

// The history window [first, end) made safe for reading a list of `count` records: both ends
// inside the list, first <= end, and at most ten long (the newest ten are kept).
struct CHistoryWindow {
    int first = 0;
    int end = 0;
};
CHistoryWindow clampHistoryWindow(std::int32_t first, std::int32_t end, std::size_t count);

// Copies the lines of AppState's history window, newest first, under lockPredictionList():
// the worker's append and its move of the window are seen together or not at all.
std::vector<CHistoryLine> readHistoryWindow();

// The six header captions, in column order.
const std::array<std::wstring, 6>& predictionHistoryCaptions();

// The six cells of a line: position (index + 1), issue, reds, blue, red hits, blue hit. The hit
// columns stay empty for no hit and for an unknown draw (hit code -1). With `guessedAfter` (the
// newest draw, while the draws are behind the calendar) an issue after it is a guess, and the
// line names the day of its draw ("2026-12-20") instead.
std::array<std::wstring, 6> predictionLineTexts(const CHistoryLine& line, std::int32_t hitCode,
                                                const CDatedDraw* guessedAfter = nullptr);

// The mark of a prediction whose upload still waits in the outbox.
inline constexpr const wchar_t* unsentText = L"未上传";

// Adds the mark to a line's cells: after the position ("25 未上传"), the one cell with room to
// spare (four-digit positions and the mark fit its width), so that nothing the line shows is
// covered, its hits included. The other cells stay as they are.
void markUnsent(std::array<std::wstring, 6>& cells);

// Whether the prediction is one of AppState.unsentPredictions. User-interface thread.
bool isUnsent(const PredictionRecord& prediction);
