// Start-up to the first painted main window, and the program's peak memory.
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
#include "tests/e2e/KnownFeed.h"
#include "tests/e2e/XDisplay.h"

#include "canvas/TrendChartGeometry.h"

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
    frames_test::CChildProcess program({QUORVEL_BIN_DIR "/quorvel-e2e-harness", url},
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
    for (int i = 0; i < runs; ++i) {
        withFeed.push_back(startOnce(true));
        baseline.push_back(startOnce(false));
    }
    std::printf("start-up to the first painted main window (pixel polling adds up to ~50 ms)\n");
    report("100-draw feed from a local server", withFeed);
    report("baseline: empty feed", baseline);
    return 0;
}
