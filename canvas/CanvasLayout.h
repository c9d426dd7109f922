// Where the canvas puts things: the three panels, the lines and columns of the two tables, the
// text formats and the palette. Everything is in control coordinates (the off-screen bitmap's),
// rectangles are (left, top, right, bottom) with right and bottom exclusive.
#pragma once

#include "core/LotteryRules.h"
#include "platform/win/PixelRect.h"

#include <array>
#include <cstdint>

// A column of a table: its x range, right edge exclusive.
struct CColumnSpan {
    int left = 0;
    int right = 0;
};

namespace canvasLayout {

// The picture needs this much room; a smaller control shows the part that fits.
inline constexpr int pictureWidth = 688;
inline constexpr int pictureHeight = 421;

inline constexpr CPixelRect chartRect{0, 0, 343, 420};
inline constexpr CPixelRect drawPanelRect{345, 0, 688, 240};
inline constexpr CPixelRect historyPanelRect{345, 245, 688, 421};

inline constexpr int lineHeight = 16;
inline constexpr int tableColumns = 6;
inline constexpr int drawTableRows = 13;                        // the 13 newest draws, lines 2 to 14
inline constexpr int historyWindowMax = lottery::historyWindow; // predictions shown at most, lines 1 to 10

// Line k of a panel spans the panel's width and 16 pixels from its top + 16k.
constexpr CPixelRect panelLine(const CPixelRect& panel, int k)
{
    return {panel.left, panel.top + lineHeight * k, panel.right, panel.top + lineHeight * (k + 1)};
}

// The text rectangle of a column on a line.
constexpr CPixelRect cellRect(const CColumnSpan& column, const CPixelRect& line)
{
    return {column.left, line.top, column.right, line.bottom};
}

// Line 0 of the draw panel, narrowed by 4 pixels on each side, holds countdown and prize pool.
inline constexpr CPixelRect countdownRect{drawPanelRect.left + 4, 0, drawPanelRect.right - 4, lineHeight};

// Date, issue, reds, blue, jackpot winners, jackpot prize.
inline constexpr std::array<CColumnSpan, tableColumns> drawColumns{
    {{345, 405}, {405, 465}, {465, 555}, {555, 595}, {595, 635}, {635, 688}}};

// Position, issue, reds, blue, red hits, blue hit: inside the panel narrowed by 4 on each side.
inline constexpr std::array<CColumnSpan, tableColumns> historyColumns{
    {{349, 405}, {405, 465}, {465, 555}, {555, 595}, {595, 635}, {635, 684}}};

} // namespace canvasLayout

namespace canvasLayout {
// The sample history's mark: over the middle of the trend chart and of the draw table.
inline constexpr std::array<CPixelRect, 2> sampleMarkBoxes{{{41, 196, 302, 224}, {386, 120, 647, 148}}};
} // namespace canvasLayout

// Text format flags as the render engine takes them (DT_SINGLELINE with alignment).
namespace canvasFormat {
inline constexpr unsigned countdown = 0x20; // single line, left
inline constexpr unsigned cell = 0x21;      // single line, centred
inline constexpr unsigned prizePool = 0x22; // single line, right
inline constexpr unsigned tip = 0x25;       // single line, centred both ways
} // namespace canvasFormat

// Texts and the frame are 0xAARRGGBB, brushes and pens GDI's 0x00BBGGRR.
namespace canvasPalette {
inline constexpr std::uint32_t countdownText = 0x00FFFFFF;
inline constexpr std::uint32_t drawCellText = 0xFFFFFFFF;
inline constexpr std::uint32_t greyText = 0xFFC0C0C0; // captions; issue, position and hits of predictions
inline constexpr std::uint32_t redText = 0xFFFF5050;
inline constexpr std::uint32_t blueText = 0xFF54C0C0;
inline constexpr std::uint32_t tipText = 0x00606060;
inline constexpr std::uint32_t headerFrame = 0x606060;
inline constexpr std::uint32_t headerBrush = 0x404040; // also the hovered prediction line
inline constexpr std::uint32_t redCellBrush = 0x5050FF;
inline constexpr std::uint32_t blueCellBrush = 0xC0C054;
inline constexpr std::uint32_t tipBrush = 0xFFFFFF;
inline constexpr std::uint32_t finePen = 0x404040;
inline constexpr std::uint32_t strongPen = 0x606060; // outer and group lines, crosshair
inline constexpr std::uint32_t sampleMarkBrush = 0x1E78D2; // 210, 120, 30
inline constexpr std::uint32_t sampleMarkText = 0xFFFFFFFF;
inline constexpr std::uint32_t unsentText = 0xFFF0BE46; // 240, 190, 70: a prediction the server has not got
} // namespace canvasPalette
