// What the end-to-end tests look for on the screen: where the main window's layout puts the
// canvas and the buttons, the chart's colours, and waiting for something to appear.
#pragma once

#include "XDisplay.h"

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
inline constexpr int kPredictX = 62, kPredictY = 497;
inline constexpr int kCloseX = 680, kCloseY = 19;

inline constexpr unsigned kRedCell = 0xFF5050;
inline constexpr unsigned kBlueCell = 0x54C0C0;
inline constexpr unsigned kCanvasBack = 0x16191E;

// The environment of the program under test on the display `x`.
inline std::vector<std::string> programEnvironment(const CXDisplay& x)
{
    std::vector<std::string> environment{x.Environment(), "QT_QPA_PLATFORM=xcb"};
    // Under AddressSanitizer: the X keyboard library that Qt's xcb plugin loads hands
    // strndup a buffer without a terminator, which strict string checks report.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        environment.push_back(std::string("ASAN_OPTIONS=") + asan + ":strict_string_checks=0");
    }
    return environment;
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

} // namespace e2e
