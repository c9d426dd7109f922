// Start-up to the first painted main window, the program's peak memory, and the time from a
// click on the predict button to the first and to the fifth new row on screen.
//
//   cmake --build build --target quorvel_startup_bench quorvel-e2e-harness quorvel_resources
//   build/bin/quorvel_startup_bench [rounds]      (default 7 rounds; needs Xvfb and xdotool)
//
// Each start has an Xvfb display of its own (chosen by Xvfb -displayfd). The program's start runs
// a local data server with a 100-draw feed and the program (the end-to-end harness: the
// program's own entry point, pointed at that server), and times from the start of the process
// until the screen shows the newest draw's first red cell in the trend chart. The baseline's
// start is a bare Qt 6 widget of the main window's size and font (quorvel_startup_baseline) until
// the same place on it shows its paint. The window is found and the pixel read straight from the
// X server (Xlib), polled without sleeps. Each round starts the program then the baseline; the
// ratios are per round (min / median / max). Peak memory is VmHWM after the first paint. Never
// fails.
//
// The click runs: the same start with the 100-draw feed; once the window shows its draws, a click
// on the predict button (xdotool), then the screen's prediction rows are read every 2 ms straight
// from the X server until the first and then the fifth row shows its red numbers.
#include "tests/e2e/KnownFeed.h"
#include "tests/e2e/XDisplay.h"

#include "canvas/CanvasLayout.h"
#include "canvas/TrendChartGeometry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kCanvasLeft = 8;
constexpr int kCanvasTop = 46;
constexpr int kPredictX = 62, kPredictY = 497;

struct CRun {
    double seconds = -1;
    long peakKiB = -1;
};

long peakMemoryKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The X server's screen, read directly: top-level windows by name, single pixels.
class CScreen {
public:
    explicit CScreen(const e2e::CXDisplay& x) : display(XOpenDisplay(x.Name().c_str()))
    {
        // A window can go between listing it and asking about it (the splash does): such a
        // request fails and the window is passed over, rather than Xlib ending the process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~CScreen()
    {
        if (display)
            XCloseDisplay(display);
    }
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    // The screen position of the mapped top-level window of that name.
    std::optional<std::pair<int, int>> FindWindow(const char* name) const
    {
        if (!display)
            return std::nullopt;
        const Window root = DefaultRootWindow(display);
        Window parent = 0, unusedRoot = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<std::pair<int, int>> found;
        if (!XQueryTree(display, root, &unusedRoot, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            char* title = nullptr;
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
                !XFetchName(display, children[i], &title) || title == nullptr)
                continue;
            if (std::strcmp(title, name) == 0) {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
                found = std::pair{x, y};
            }
            XFree(title);
        }
        if (children)
            XFree(children);
        return found;
    }

    unsigned Pixel(int x, int y) const
    {
        if (!display)
            return 0;
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return static_cast<unsigned>(p & 0xFFFFFF);
    }

private:
    Display* display;
};

// One start of the program (with the feed) or of the baseline widget: until its window shows
// its paint where the newest draw's first red cell is.
CRun startOnce(bool program)
{
    e2e::CXDisplay x;
    if (!x.Running()) {
        return {};
    }
    std::unique_ptr<e2e::CFeedServer> feed;
    if (program) {
        feed = std::make_unique<e2e::CFeedServer>(100, false);
    }
    CScreen screen(x);
    const auto started = Clock::now();
    CChildProcess process(program ? std::vector<std::string>{QUORVEL_BIN_DIR "/quorvel-e2e-harness", feed->BaseUrl()}
                                  : std::vector<std::string>{QUORVEL_BIN_DIR "/quorvel_startup_baseline"},
                          {x.Environment(), "QT_QPA_PLATFORM=xcb"}, QUORVEL_BIN_DIR);
    CRun run;
    std::optional<std::pair<int, int>> window;
    while (Clock::now() - started < 60s && !window) {
        window = screen.FindWindow(program ? "Quorvel 14" : "Quorvel baseline");
    }
    if (window) {
        const CPixelRect cell = cellFillRect(0, columnOfRed(e2e::kNewest[1]));
        const int px = window->first + kCanvasLeft + cell.left + 3;
        const int py = window->second + kCanvasTop + cell.top + 3;
        auto painted = [&] { return screen.Pixel(px, py) == 0xFF5050; };
        while (Clock::now() - started < 60s && !painted()) {
        }
        if (painted()) {
            run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        }
        std::this_thread::sleep_for(1s);
        run.peakKiB = peakMemoryKiB(process.Pid());
    }
    process.Stop();
    return run;
}

// Prediction rows (1 to 5) of the history panel that show red numbers, read from the X server.
class CRowReader {
public:
    CRowReader(const e2e::CXDisplay& x, const e2e::CGeometry& window)
        : display(XOpenDisplay(x.Name().c_str())), left(window.x + kCanvasLeft + 465),
          top(window.y + kCanvasTop + canvasLayout::historyPanelRect.top)
    {
    }
    ~CRowReader()
    {
        if (display)
            XCloseDisplay(display);
    }
    CRowReader(const CRowReader&) = delete;
    CRowReader& operator=(const CRowReader&) = delete;

    int RowsShown() const
    {
        if (!display)
            return 0;
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), left, top + 16, 90, 16 * 5, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int rows = 0;
        for (int line = 0; line < 5; ++line) {
            int reds = 0;
            for (int y = 16 * line; y < 16 * line + 16; ++y)
                for (int x = 0; x < 90; ++x) {
                    const unsigned long p = XGetPixel(image, x, y);
                    reds += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 130 && (p & 0xFF) < 130;
                }
            rows += reds > 10;
        }
        XDestroyImage(image);
        return rows;
    }

private:
    Display* display;
    int left, top;
};

struct CClickRun {
    double firstRow = -1; // seconds from the click
    double fifthRow = -1;
};

// One start with the feed, one click on the predict button, until five rows are on screen.
CClickRun clickOnce()
{
    CClickRun run;
    e2e::CXDisplay x;
    if (!x.Running()) {
        return run;
    }
    x.MoveMouse(2, 2);
    e2e::CFeedServer feed(100, false);
    CChildProcess program({QUORVEL_BIN_DIR "/quorvel-e2e-harness", feed.BaseUrl()},
                          {x.Environment(), "QT_QPA_PLATFORM=xcb"}, QUORVEL_BIN_DIR);
    const auto started = Clock::now();
    std::optional<e2e::CGeometry> window;
    while (Clock::now() - started < 60s && !window) {
        if (auto id = x.FindWindow("Quorvel 14")) {
            window = x.Geometry(*id);
        }
    }
    if (!window) {
        return run;
    }
    const CPixelRect cell = cellFillRect(0, columnOfRed(e2e::kNewest[1]));
    const CScreen screen(x);
    while (Clock::now() - started < 60s &&
           screen.Pixel(window->x + kCanvasLeft + cell.left + 3, window->y + kCanvasTop + cell.top + 3) != 0xFF5050) {
    }
    std::this_thread::sleep_for(300ms);
    CRowReader rows(x, *window);
    const auto clicked = Clock::now();
    x.Click(window->x + kPredictX, window->y + kPredictY);
    while (Clock::now() - clicked < 60s && run.fifthRow < 0) {
        const int shown = rows.RowsShown();
        const double seconds = std::chrono::duration<double>(Clock::now() - clicked).count();
        if (shown >= 1 && run.firstRow < 0) {
            run.firstRow = seconds;
        }
        if (shown >= 5) {
            run.fifthRow = seconds;
        }
        std::this_thread::sleep_for(2ms);
    }
    program.Stop();
    return run;
}

void reportClicks(const std::vector<CClickRun>& runs)
{
    std::vector<double> first, fifth;
    for (const CClickRun& r : runs) {
        if (r.firstRow >= 0) {
            first.push_back(r.firstRow * 1000);
        }
        if (r.fifthRow >= 0) {
            fifth.push_back(r.fifthRow * 1000);
        }
    }
    std::printf("click on the predict button to rows on screen (rows read every 2 ms)\n");
    for (auto [what, times] : {std::pair{"first row", first}, std::pair{"fifth row", fifth}}) {
        if (times.empty()) {
            std::printf("%-34s no run got there\n", what);
            continue;
        }
        std::sort(times.begin(), times.end());
        std::printf("%-34s median %7.0f ms  (min %5.0f, max %5.0f, %zu runs)\n", what,
                    times[times.size() / 2], times.front(), times.back(), times.size());
    }
    std::printf("goal: first row <= 300 ms, fifth row <= 500 ms (median)\n");
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The per-round ratios of the program's start to the baseline's, time and peak memory.
void reportRatios(const std::vector<CRun>& program, const std::vector<CRun>& baseline)
{
    std::vector<double> times, memory;
    for (std::size_t i = 0; i < program.size() && i < baseline.size(); ++i) {
        if (program[i].seconds > 0 && baseline[i].seconds > 0)
            times.push_back(program[i].seconds / baseline[i].seconds);
        if (program[i].peakKiB > 0 && baseline[i].peakKiB > 0)
            memory.push_back(static_cast<double>(program[i].peakKiB) / static_cast<double>(baseline[i].peakKiB));
    }
    if (times.empty()) {
        std::printf("program / baseline: no round got both to a painted window\n");
        return;
    }
    std::printf("program / bare Qt widget, start-up: min %.2f median %.2f max %.2f (%zu rounds; goal: at most 2.0)\n",
                *std::min_element(times.begin(), times.end()), medianOf(times),
                *std::max_element(times.begin(), times.end()), times.size());
    if (!memory.empty())
        std::printf("program / bare Qt widget, peak memory: min %.2f median %.2f max %.2f (goal: at most 2.0)\n",
                    *std::min_element(memory.begin(), memory.end()), medianOf(memory),
                    *std::max_element(memory.begin(), memory.end()));
}

void report(const char* what, std::vector<CRun> runs)
{
    std::vector<double> times;
    std::vector<long> peaks;
    for (const CRun& r : runs) {
        if (r.seconds >= 0) {
            times.push_back(r.seconds * 1000);
        }
        if (r.peakKiB >= 0) {
            peaks.push_back(r.peakKiB);
        }
    }
    if (times.empty()) {
        std::printf("%-34s no run reached a painted window\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    std::printf("%-34s median %7.0f ms  (min %5.0f, max %5.0f, %zu runs)   peak memory median %6.1f MiB\n",
                what, times[times.size() / 2], times.front(), times.back(), times.size(),
                peaks.empty() ? -1.0 : peaks[peaks.size() / 2] / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!e2e::haveDisplayTools()) {
        std::printf("quorvel_startup_bench: Xvfb or xdotool is missing; nothing measured\n");
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<CRun> program, baseline;
    std::vector<CClickRun> clicks;
    for (int i = 0; i < rounds; ++i) {
        program.push_back(startOnce(true));
        baseline.push_back(startOnce(false));
        clicks.push_back(clickOnce());
    }
    std::printf("start-up to the first painted window (the pixel read from the X server)\n");
    report("program, 100-draw feed", program);
    report("baseline: bare Qt 6 widget", baseline);
    reportRatios(program, baseline);
    reportClicks(clicks);
    return 0;
}
