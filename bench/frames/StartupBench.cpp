// Start-up to the first painted main window, the program's peak memory, and the time from a
// click on the predict button to the first and to the fifth new row on screen.
//
//   cmake --build build --target quorvel_startup_bench quorvel-e2e-harness quorvel_resources
//   build/bin/quorvel_startup_bench [runs]        (default 7 runs; needs Xvfb, xdotool, ImageMagick)
//
// Each run starts an Xvfb display of its own, a local data server with a 100-draw feed and the
// program (the end-to-end harness: the program's own entry point, pointed at that server), and
// times from the start of the process until the screen shows the newest draw's first red cell
// in the trend chart. The baseline is the same start against a server that sends an empty body:
// a window with nothing to read or draw. Peak memory is VmHWM of the running program after
// the first paint. Prints the median and the spread; never fails.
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

unsigned pixelAt(const e2e::CXDisplay& x, int px, int py)
{
    const std::string command = "DISPLAY=" + x.Name() + " import -window root -crop 1x1+" +
                                std::to_string(px) + "+" + std::to_string(py) + " -depth 8 rgb:- 2>/dev/null";
    unsigned char rgb[3] = {0, 0, 0};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fread(rgb, 1, 3, pipe) != 3) {
            rgb[0] = rgb[1] = rgb[2] = 0;
        }
        pclose(pipe);
    }
    return (unsigned{rgb[0]} << 16) | (unsigned{rgb[1]} << 8) | rgb[2];
}

// One start: until the window is there and (with a feed) its newest draw is painted.
CRun startOnce(bool withFeed)
{
    e2e::CXDisplay x;
    if (!x.Running()) {
        return {};
    }
    httplib::Server emptyServer;
    std::unique_ptr<e2e::CFeedServer> feed;
    std::thread emptyThread;
    std::string url;
    if (withFeed) {
        feed = std::make_unique<e2e::CFeedServer>(100, false);
        url = feed->BaseUrl();
    } else {
        emptyServer.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/xml");
        });
        url = "http://127.0.0.1:" + std::to_string(emptyServer.bind_to_any_port("127.0.0.1"));
        emptyThread = std::thread([&] { emptyServer.listen_after_bind(); });
    }
    const auto started = Clock::now();
    CChildProcess program({QUORVEL_BIN_DIR "/quorvel-e2e-harness", url},
                          {x.Environment(), "QT_QPA_PLATFORM=xcb"}, QUORVEL_BIN_DIR);
    CRun run;
    std::optional<e2e::CGeometry> window;
    while (Clock::now() - started < 60s && !window) {
        if (auto id = x.FindWindow("Quorvel 14")) {
            window = x.Geometry(*id);
        }
    }
    if (window) {
        const CPixelRect cell = cellFillRect(0, columnOfRed(e2e::kNewest[1]));
        const int px = window->x + kCanvasLeft + cell.left + 3;
        const int py = window->y + kCanvasTop + cell.top + 3;
        // Without a feed the canvas shows its background there: any non-black pixel is a paint.
        auto painted = [&] {
            const unsigned p = pixelAt(x, px, py);
            return withFeed ? p == 0xFF5050 : p != 0;
        };
        while (Clock::now() - started < 60s && !painted()) {
        }
        if (painted()) {
            run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        }
        std::this_thread::sleep_for(1s);
        run.peakKiB = peakMemoryKiB(program.Pid());
    }
    program.Stop();
    if (!withFeed) {
        emptyServer.stop();
        emptyThread.join();
    }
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
    while (Clock::now() - started < 60s && pixelAt(x, window->x + kCanvasLeft + cell.left + 3,
                                                   window->y + kCanvasTop + cell.top + 3) != 0xFF5050) {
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
        std::printf("quorvel_startup_bench: Xvfb, xdotool or ImageMagick is missing; nothing measured\n");
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<CRun> withFeed, baseline;
    std::vector<CClickRun> clicks;
    for (int i = 0; i < runs; ++i) {
        withFeed.push_back(startOnce(true));
        baseline.push_back(startOnce(false));
        clicks.push_back(clickOnce());
    }
    std::printf("start-up to the first painted main window (pixel polling adds up to ~50 ms)\n");
    report("100-draw feed from a local server", withFeed);
    report("baseline: empty feed", baseline);
    reportClicks(clicks);
    return 0;
}
