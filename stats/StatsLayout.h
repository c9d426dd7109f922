// Where the statistics control puts things, in control coordinates (the off-screen bitmap's):
// the frequency chart on top, the absence chart below it, then the hot and cold lines and the
// line about chance. Rectangles are (left, top, right, bottom), right and bottom exclusive.
#pragma once

#include "core/LotteryRules.h"
#include "platform/win/PixelRect.h"

#include <cstdint>
#include <optional>

// One chart: its plot area (bars stand on the bottom edge, drawn as the axis line), the strip
// that marks hot and cold numbers under it, and the number labels under that.
struct CChartFrame {
    CPixelRect title;
    CPixelRect plot;
    int markTop = 0; // marks fill markTop to labelTop, the width of a bar
    int labelTop = 0;
    int labelBottom = 0;
};

namespace statsLayout {

inline constexpr int pictureWidth = 720;
inline constexpr int pictureHeight = 440;

inline constexpr int slotWidth = 13; // one number's column
inline constexpr int barInset = 2;   // a bar leaves this much of its column on each side
inline constexpr int firstRedLeft = 44;
inline constexpr int firstBlueLeft = firstRedLeft + lottery::redMax * slotWidth + 20;
inline constexpr int scaleRight = 36; // scale numbers end here; ticks run on to the axis at 40

inline constexpr CChartFrame frequencyChart{{40, 0, 704, 18}, {40, 24, 704, 184}, 186, 189, 203};
inline constexpr CChartFrame absenceChart{{40, 208, 704, 226}, {40, 232, 704, 350}, 352, 355, 369};

inline constexpr CPixelRect hotLine{8, 376, 712, 394};
inline constexpr CPixelRect coldLine{8, 396, 712, 414};
inline constexpr CPixelRect chanceLine{8, 418, 712, 438};
inline constexpr CPixelRect noDataRect{0, 180, pictureWidth, 220};
// The sample history's mark, over the middle of the frequency chart.
inline constexpr CPixelRect sampleMarkRect{230, 86, 490, 116};

inline constexpr int tipWidth = 300;
inline constexpr int tipHeight = 20;

// Font numbers of the window's paint manager.
inline constexpr int smallFont = 2; // scale and number labels
inline constexpr int textFont = 0;  // titles and lines

// The column of red number v (1..33) or blue number v (1..16), from the chart's top to the
// bottom of its labels.
constexpr CPixelRect slotOf(const CChartFrame& chart, bool red, int v)
{
    const int left = (red ? firstRedLeft : firstBlueLeft) + (v - 1) * slotWidth;
    return {left, chart.plot.top, left + slotWidth, chart.labelBottom};
}

constexpr CPixelRect labelOf(const CChartFrame& chart, bool red, int v)
{
    const CPixelRect slot = slotOf(chart, red, v);
    return {slot.left, chart.labelTop, slot.right, chart.labelBottom};
}

// The top of the axis for values up to `largest`: a round number of steps (1, 2, 5, 10, 20, 25
// or 50 apart, at most 6 of them), never below 1.
int axisTop(int largest);
// The step between the scale's numbers for that top.
int axisStep(int top);

// The pixel row of value on a chart whose axis ends at `top` (the plot's bottom row for 0).
int valueRow(const CChartFrame& chart, double value, int top);

// The number under (x, y): a column of either chart, labels included.
struct CSlotHit {
    bool red = true;
    int number = 0;
};
std::optional<CSlotHit> slotAt(int x, int y);

} // namespace statsLayout

// Brushes and pens are GDI's 0x00BBGGRR, texts 0xAARRGGBB.
namespace statsPalette {
inline constexpr std::uint32_t redBar = 0x5050FF;     // 255, 80, 80
inline constexpr std::uint32_t blueBar = 0xC0C054;    // 84, 192, 192
inline constexpr std::uint32_t hotBar = 0x40C4FF;     // 255, 196, 64
inline constexpr std::uint32_t coldBar = 0x908078;    // 120, 128, 144
inline constexpr std::uint32_t chancePen = 0xF0F0F0;  // 240, 240, 240
inline constexpr std::uint32_t longestPen = 0xC8C8C8; // 200, 200, 200
inline constexpr std::uint32_t axisPen = 0x606060;    // 96, 96, 96
inline constexpr std::uint32_t gridPen = 0x3C3430;    // 48, 52, 60
inline constexpr std::uint32_t tipBrush = 0xFFFFFF;
inline constexpr std::uint32_t tipText = 0x00606060;
inline constexpr std::uint32_t scaleText = 0xFFC0C0C0;
inline constexpr std::uint32_t titleText = 0xFFE6E9EF;
inline constexpr std::uint32_t hotText = 0xFFFFC440;
inline constexpr std::uint32_t coldText = 0xFF9AA4B8;
inline constexpr std::uint32_t chanceText = 0xFFD2D6DE;
inline constexpr std::uint32_t sampleMarkBrush = 0x1E78D2; // 210, 120, 30
inline constexpr std::uint32_t sampleMarkText = 0xFFFFFFFF;
} // namespace statsPalette

// Text format flags as the render engine takes them.
namespace statsFormat {
inline constexpr unsigned left = 0x24;   // single line, left, centred vertically
inline constexpr unsigned centre = 0x25; // single line, centred both ways
inline constexpr unsigned right = 0x26;  // single line, right, centred vertically
} // namespace statsFormat
