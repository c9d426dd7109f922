/*
 * Turns a pointer position in the trend chart into the tip for the drawn number under it.
 * cellTipAt finds the draw from the row and the number from the column, and builds text and box
 * only on a match.
 */
#include "canvas/TrendChartGeometry.h"

#include "canvas/TextFormat.h"

#include <algorithm>

using trendChart::tipHeight;
using trendChart::tipWidth;

CPixelRect tipBoxAt(int x, int y)
{
    int left = x - tipWidth;
    int top = y - tipHeight;
    // At (20, 5) both edges are negative, so the box goes to (32, 17), clear of the pointer.
    if (left < 0 && top < 0) {
        left = x + 12;
        top = y + 12;
    } else if (left < 0) {
        left = x;
    } else if (top < 0) {
        top = y;
    }
    return {left, top, left + tipWidth, top + tipHeight};
}

std::wstring tipText(int issue, int number)
{
    return canvasText::decimal(issue) + L", " + canvasText::decimal(number);
}

std::optional<CCellTip> cellTipAt(const std::vector<DrawRecord>& draws, int x, int y)
{
    // Must precede the divisions: they round toward zero, so x = -3 would land in the first
    // column.
    if (!crosshairShown(x, y))
        return std::nullopt;
    // y = 420 gives row 60 and so index -1, hence the test below zero.
    const int k = drawIndexOfRow(y / trendChart::cellSize);
    if (k < 0 || static_cast<std::size_t>(k) >= draws.size())
        return std::nullopt;
    const DrawRecord& draw = draws[k];

    const int n = x / trendChart::cellSize + 1;
    int ball = n;
    if (n > trendChart::redNumbers) {
        ball = n - trendChart::redNumbers;
        if (ball != draw[record::drawBlue])
            return std::nullopt;
    } else {
        const auto reds = draw.begin() + record::drawFirstRed;
        if (std::find(reds, reds + lottery::redsPerDraw, ball) == reds + lottery::redsPerDraw)
            return std::nullopt;
    }
    return CCellTip{tipText(draw[record::drawIssue], ball), tipBoxAt(x, y)};
}
