/*
 * Converts between figures and pixels: it picks a round axis scale, maps values to rows and maps a
 * mouse position back to a number. A chart's bars and grid agree only when drawn with the same
 * top.
 */
#include "stats/StatsLayout.h"

#include <algorithm>
#include <cmath>

namespace statsLayout {

namespace {
constexpr int steps[] = {1, 2, 5, 10, 20, 25, 50};
constexpr int maxSteps = 6;
} // namespace

int axisStep(int top)
{
    for (int step : steps)
        if ((top + step - 1) / step <= maxSteps)
            return step;
    // Reached above 300, where even steps of 50 would exceed six: 301 gives a step of 51.
    return (top + maxSteps - 1) / maxSteps;
}

int axisTop(int largest)
{
    largest = std::max(largest, 1);
    const int step = axisStep(largest);
    return (largest + step - 1) / step * step;
}

int valueRow(const CChartFrame& chart, double value, int top)
{
    const int height = chart.plot.bottom - chart.plot.top;
    // Values beyond the axis are drawn at its end, and a top of 0 cannot cause a division by zero.
    const double clamped = std::clamp(value, 0.0, double(std::max(top, 1)));
    return chart.plot.bottom - static_cast<int>(std::lround(clamped * height / std::max(top, 1)));
}

std::optional<CSlotHit> slotAt(int x, int y)
{
    for (const CChartFrame* chart : {&frequencyChart, &absenceChart}) {
        if (y < chart->plot.top || y >= chart->labelBottom)
            continue;
        if (x >= firstRedLeft && x < firstRedLeft + lottery::redMax * slotWidth)
            return CSlotHit{true, (x - firstRedLeft) / slotWidth + 1};
        if (x >= firstBlueLeft && x < firstBlueLeft + lottery::blueMax * slotWidth)
            return CSlotHit{false, (x - firstBlueLeft) / slotWidth + 1};
    }
    // The gap between the red and blue columns also ends here.
    return std::nullopt;
}

} // namespace statsLayout
