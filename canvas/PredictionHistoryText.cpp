/*
 * Prepares the prediction table: which stretch of the list is visible, a copy of those records,
 * and the texts of each line. readHistoryWindow copies under the list's lock, and the canvas then
 * scores each copy with CountHits and passes the code to predictionLineTexts. markUnsent alters
 * cells that are already filled, so it comes last.
 */
#include "canvas/PredictionHistoryText.h"

#include "canvas/CanvasLayout.h"
#include "canvas/TextFormat.h"
#include "core/AppState.h"
#include "core/TicketScore.h"

#include <algorithm>

using canvasText::decimal;
using canvasText::twoDigits;

// Packs both results into one number: 3 reds with the blue give 31, 3 reds alone 30. No draw for
// the issue gives -1, as distinct from 0 for a draw without hits.
std::int32_t CountHits(const PredictionRecord& prediction, const std::vector<DrawRecord>& draws)
{
    const auto draw = std::find_if(draws.begin(), draws.end(), [&](const DrawRecord& d) {
        return d[record::drawIssue] == prediction[record::predictionDraw];
    });
    if (draw == draws.end())
        return -1;

    const CTicketScore score = scoreTicket(predictionTicket(prediction), drawTicket(*draw));
    return score.reds * 10 + (score.blue ? 1 : 0);
}

std::int32_t CountHits(const PredictionRecord& prediction)
{
    return CountHits(prediction, AppState.draws);
}

// The end is clamped first, then the start to at most ten entries before it: 3 to 40 in a list of
// 25 becomes 15 to 25. A start beyond the end gives an empty window.
CHistoryWindow clampHistoryWindow(std::int32_t first, std::int32_t end, std::size_t count)
{
    const std::int64_t n = static_cast<std::int64_t>(count);
    const std::int64_t e = std::clamp<std::int64_t>(end, 0, n);
    const std::int64_t f =
        std::clamp<std::int64_t>(first, std::max<std::int64_t>(0, e - canvasLayout::historyWindowMax), e);
    return {static_cast<int>(f), static_cast<int>(e)};
}

std::vector<CHistoryLine> readHistoryWindow()
{
    std::vector<CHistoryLine> lines;
    lines.reserve(canvasLayout::historyWindowMax);
    // Held from reading the size to the last copy, so that the clamped indices still fit the list.
    const auto lock = lockPredictionList();
    const CHistoryWindow window =
        clampHistoryWindow(AppState.historyFirst, AppState.historyEnd, AppState.predictions.size());
    // Runs backwards, so the highest index in the window becomes the top line.
    for (int o = window.end - 1; o >= window.first; --o)
        lines.push_back({o, AppState.predictions[o]});
    return lines;
}

const std::array<std::wstring, 6>& predictionHistoryCaptions()
{
    static const std::array<std::wstring, 6> captions{L"序号", L"预测期号", L"红球",
                                                      L"蓝球", L"红球命中", L"蓝球命中"};
    return captions;
}

std::array<std::wstring, 6> predictionLineTexts(const CHistoryLine& line, std::int32_t hitCode,
                                                const CDatedDraw* guessedAfter)
{
    const PredictionRecord& p = line.prediction;
    std::array<std::wstring, 6> cells;
    cells[0] = decimal(static_cast<std::int64_t>(line.index) + 1);
    cells[1] = decimal(p[record::predictionDraw]);
    // The issue number stays when no day can be worked out for it.
    if (guessedAfter)
        if (const std::optional<std::int32_t> day = dayOfIssueCountedFrom(*guessedAfter, p[record::predictionDraw]))
            cells[1] = canvasText::dayText(*day);
    for (int k = record::predictionFirstRed; k < record::predictionFirstRed + lottery::redsPerDraw; ++k)
        cells[2] += (k == record::predictionFirstRed ? L"" : L" ") + twoDigits(p[k]);
    cells[3] = twoDigits(p[record::predictionBlue]);
    // Undoes the packing of CountHits: 31 gives 3 and 1. For -1 the division yields 0 and the
    // remainder -1, so both cells stay empty, just as for 0.
    const std::int32_t tens = hitCode / 10;
    const std::int32_t ones = hitCode - tens * 10;
    if (tens > 0)
        cells[4] = decimal(tens);
    if (ones > 0)
        cells[5] = decimal(ones);
    return cells;
}

void markUnsent(std::array<std::wstring, 6>& cells)
{
    cells[0] += L' ';
    cells[0] += unsentText;
}

// Compares whole records, so another prediction for the same issue with different numbers does not
// match.
bool isUnsent(const PredictionRecord& prediction)
{
    const std::vector<PredictionRecord>& unsent = AppState.unsentPredictions;
    return std::find(unsent.begin(), unsent.end(), prediction) != unsent.end();
}
