// What the end-to-end tests look for on the screen: where the main window's layout puts the
// canvas and the buttons, the chart's colours, and waiting for something to appear.
#pragma once

#include "XDisplay.h"

#include "canvas/CanvasLayout.h"
#include "canvas/TrendChartGeometry.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Where the layout puts the canvas and the buttons, in client coordinates.
inline constexpr int kCanvasLeft = 8;
inline constexpr int kCanvasTop = 46;
inline constexpr int kPredictX = 54, kPredictY = 497;
inline constexpr int kCloseX = 680, kCloseY = 19;
inline constexpr int kHelpX = 236, kHelpY = 497;          // the help button
inline constexpr int kHelpCloseX = 616, kHelpCloseY = 20; // the help window's close button
inline constexpr int kStatsX = 306, kStatsY = 497;        // the statistics button

inline constexpr unsigned kRedCell = 0xFF5050;
inline constexpr unsigned kBlueCell = 0x54C0C0;
inline constexpr unsigned kCanvasBack = 0x16191E;
inline constexpr unsigned kFineLine = 0x404040; // the chart's inner grid lines

// The environment of the program under test: the display's entries and what the sanitizers need.
inline std::vector<std::string> programEnvironment(std::vector<std::string> environment)
{
    // Under AddressSanitizer: the X keyboard library that Qt's platform plugins load hands
    // strndup a buffer without a terminator, which strict string checks report.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        environment.push_back(std::string("ASAN_OPTIONS=") + asan + ":strict_string_checks=0");
    }
    return environment;
}

// The environment of the program under test on the X display `x`.
inline std::vector<std::string> programEnvironment(const CXDisplay& x)
{
    return programEnvironment({x.Environment(), "QT_QPA_PLATFORM=xcb"});
}

// Calls find until it gives something true or the time is up; the last answer.
template <typename Find>
auto waitFor(Find find, std::chrono::milliseconds limit) -> decltype(find())
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto found = find()) {
            return found;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return find();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

inline bool near(unsigned pixel, unsigned colour, int tolerance = 8)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF),
                  b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

// The centre colour of the newest draw's cell in a column of the trend chart.
inline unsigned newestCell(const CShot& shot, const CGeometry& window, int column)
{
    const CPixelRect cell = cellFillRect(0, column);
    return shot.Pixel(window.x + kCanvasLeft + cell.left + 3, window.y + kCanvasTop + cell.top + 3);
}

// How many of the newest draw's cells are painted red and blue.
struct CCellCount {
    int red = 0;
    int blue = 0;
};
inline CCellCount newestDrawCells(const CShot& shot, const CGeometry& window)
{
    CCellCount count;
    for (int column = 0; column < trendChart::columns; ++column) {
        const unsigned p = newestCell(shot, window, column);
        count.red += near(p, kRedCell);
        count.blue += near(p, kBlueCell);
    }
    return count;
}

// Pixels of red text (the reds of a table row) inside a rectangle of the screen.
inline int redTextPixels(const CShot& shot, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const unsigned p = shot.Pixel(x, y);
            count += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 130 && (p & 0xFF) < 130;
        }
    }
    return count;
}

// The red text in the reds column of line `line` (1: the first row under the heading) of the
// history panel, where predictions are listed.
inline int predictionRowReds(const CShot& shot, const CGeometry& window, int line)
{
    const int panelLeft = window.x + kCanvasLeft;
    const int panelTop = window.y + kCanvasTop + canvasLayout::historyPanelRect.top;
    return redTextPixels(shot, panelLeft + 465, panelTop + 16 * line, panelLeft + 555, panelTop + 16 * line + 16);
}

} // namespace e2e
