// The trend chart's grid: one 7 × 7 cell per draw and number, 60 rows (newest draw at the
// bottom) by 49 columns (red 1 to 33, then blue 1 to 16), and the tip box over a drawn cell.
#pragma once

#include "canvas/CanvasLayout.h"
#include "core/LotteryRules.h"
#include "core/Records.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trendChart {
inline constexpr int cellSize = 7;
inline constexpr int rows = 60;
inline constexpr int columns = lottery::redMax + lottery::blueMax; // 49
inline constexpr int redNumbers = lottery::redMax;
inline constexpr int tipWidth = 56;
inline constexpr int tipHeight = 16;
} // namespace trendChart

// Row (0 at the top) of the draw at `index` of the newest-first list, and back.
constexpr int chartRowOfDraw(int index)
{
    return trendChart::rows - 1 - index;
}
constexpr int drawIndexOfRow(int row)
{
    return trendChart::rows - 1 - row;
}

// Column of a red or blue number. Out-of-range numbers give columns outside their group.
constexpr std::int64_t columnOfRed(std::int32_t number)
{
    return std::int64_t{number} - 1;
}
constexpr std::int64_t columnOfBlue(std::int32_t number)
{
    return trendChart::redNumbers + std::int64_t{number} - 1;
}

// The fill of a cell: 7 × 7 from one pixel right of and below the cell's top-left grid lines,
// so that the grid drawn afterwards leaves a 6 × 6 square. A column far outside the chart is
// pinned to a place that still lies outside any bitmap, so that its pixels stay int.
constexpr CPixelRect cellFillRect(int drawIndex, std::int64_t column)
{
    const std::int64_t far = std::int64_t{1} << 24;
    const int left = static_cast<int>(std::clamp<std::int64_t>(trendChart::cellSize * column + 1, -far, far));
    const int top = canvasLayout::chartRect.top + 414 - trendChart::cellSize * drawIndex;
    return {left, top, left + trendChart::cellSize, top + trendChart::cellSize};
}

// Grid lines of the heavier pen: the outer edges, the red groups of eleven, the border of red and
// blue, the blue groups of eight.
constexpr bool isStrongHorizontal(int i)
{
    return i == 0 || i == trendChart::rows;
}
constexpr bool isStrongVertical(int j)
{
    if (j < 0 || j > trendChart::columns)
        return false;
    return j <= trendChart::redNumbers ? j % lottery::redGroupSize == 0
                                       : (j - trendChart::redNumbers) % lottery::blueGroupSize == 0;
}

// The crosshair and the tip follow the mouse only for 0 <= x <= 343 and 0 <= y <= 420.
constexpr bool crosshairShown(int x, int y)
{
    return x >= 0 && y >= 0 && x <= canvasLayout::chartRect.right && y <= canvasLayout::chartRect.bottom;
}

// The 56 × 16 tip box for the pointer at (x, y): above-left of it, moved right of and/or below
// the pointer where it would start left of or above the chart.
CPixelRect tipBoxAt(int x, int y);

// "issue, number".
std::wstring tipText(int issue, int number);

struct CCellTip {
    std::wstring text;
    CPixelRect box;
};

// The tip for the pointer at (x, y) when it is over a drawn number of a shown draw; nothing
// elsewhere (an empty cell, the last row or column of grid lines, outside the chart).
std::optional<CCellTip> cellTipAt(const std::vector<DrawRecord>& draws, int x, int y);
