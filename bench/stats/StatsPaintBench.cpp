// The statistics window against the canvas in the same run: opening the window to its first
// painted picture, and one full paint of the statistics control (100 draws of the real history,
// the mouse over a bar) against one full paint of the canvas (its sample state).
//
// After the Google Benchmark figures, the two full paints run interleaved in rounds and the
// median of each and of their ratio (statistics / canvas) are printed.
#include "canvas/CCanvasUI.h"
#include "canvas/CanvasLayout.h"
#include "canvas/TrendChartGeometry.h"
#include "core/AppState.h"
#include "frames/CStatsFrameWnd.h"
#include "platform/dui/DirectUI.h"
#include "stats/CStatsUI.h"
#include "stats/StatsLayout.h"
#include "tests/canvas/CanvasSampleState.h"
#include "tests/predict/DrawHistory.h"
#include "tests/support/FreshAppState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A back buffer of w x h and a paint manager with the layouts' fonts.
struct CTarget {
    CTarget(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        SelectObject(dc, bitmap);
        manager.AddFont(0, L"WenQuanYi Micro Hei", 12, false);
        manager.AddFont(1, L"WenQuanYi Micro Hei", 12, false);
        manager.AddFont(2, L"WenQuanYi Micro Hei", 10, false);
    }
    ~CTarget()
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    CPaintManagerUI manager;
};

// The newest 100 draws of the real history (a generated one when it is missing) beside the
// canvas's sample predictions and jackpot rows; the canvas's mouse over a filled cell.
void sampleState()
{
    canvasSample::fill(AppState);
    AppState.draws = newestDraws(QUORVEL_SHARED_DATA_DIR, 100);
    AppState.mouseX = static_cast<int>(7 * columnOfRed(AppState.draws[3][1])) + 4;
    AppState.mouseY = 414 - 7 * 3 + 3;
}

struct CCanvasPainter {
    CTarget target{canvasLayout::pictureWidth, canvasLayout::pictureHeight};
    CCanvasUI canvas;
    CCanvasPainter()
    {
        canvas.SetManager(&target.manager, nullptr);
        canvas.SetBkColor(0xFF16191E);
        canvas.SetPos({0, 0, canvasLayout::pictureWidth, canvasLayout::pictureHeight});
    }
    void Paint() { canvas.DoPaint(target.dc, canvas.GetPos()); }
};

struct CStatsPainter {
    CTarget target{statsLayout::pictureWidth, statsLayout::pictureHeight};
    CStatsUI stats;
    CStatsPainter()
    {
        stats.SetManager(&target.manager, nullptr);
        stats.SetBkColor(0xFF16191E);
        stats.SetPos({0, 0, statsLayout::pictureWidth, statsLayout::pictureHeight});
        stats.SetDrawWindow(100);
        stats.SetMousePoint({statsLayout::firstRedLeft + 13 * 8 + 6, 150});
    }
    void Paint() { stats.DoPaint(target.dc, stats.GetPos()); }
};

void BM_CanvasFullPaint(benchmark::State& state)
{
    CFreshAppState fresh;
    sampleState();
    CCanvasPainter painter;
    for (auto _ : state)
        painter.Paint();
}
BENCHMARK(BM_CanvasFullPaint)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_StatsFullPaint(benchmark::State& state)
{
    CFreshAppState fresh;
    sampleState();
    CStatsPainter painter;
    for (auto _ : state)
        painter.Paint();
}
BENCHMARK(BM_StatsFullPaint)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Creating the window (its layout read and built, the control placed, the figures' label set)
// until its whole tree is painted once into a back buffer of its size, then closing it.
void BM_StatsOpenToFirstPaint(benchmark::State& state)
{
    CFreshAppState fresh;
    sampleState();
    CPaintManagerUI::SetResourceZip((std::wstring(L"" QUORVEL_BIN_DIR) + L"/resources.zip").c_str());
    for (auto _ : state) {
        auto* window = new CStatsFrameWnd;
        if (!window->Create(nullptr, L"号码统计", CFramelessWnd::dialogStyle, 0, 0, 0, 0, 0)) {
            delete window;
            state.SkipWithError("the window could not be created");
            break;
        }
        CPaintManagerUI& manager = window->PaintManager();
        const SIZE size = manager.GetInitSize();
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, size.cx, size.cy);
        SelectObject(dc, bitmap);
        const RECT all{0, 0, size.cx, size.cy};
        manager.GetRoot()->SetPos(all);
        manager.GetRoot()->DoPaint(dc, all);
        DeleteDC(dc);
        DeleteObject(bitmap);
        DestroyWindow(window->GetHWND()); // the window deletes itself
    }
}
BENCHMARK(BM_StatsOpenToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds of 50 paints of each, alternating, so that both see the same machine load.
void printInterleaved()
{
    CFreshAppState fresh;
    sampleState();
    CCanvasPainter canvas;
    CStatsPainter stats;
    std::vector<double> canvasUs, statsUs, ratio;
    using Clock = std::chrono::steady_clock;
    auto batch = [](auto& painter) {
        const auto start = Clock::now();
        for (int i = 0; i < 50; ++i)
            painter.Paint();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 50;
    };
    for (int round = 0; round < 21; ++round) {
        const double c = batch(canvas);
        const double s = batch(stats);
        canvasUs.push_back(c);
        statsUs.push_back(s);
        ratio.push_back(s / c);
    }
    std::printf(
        "\ninterleaved full paints, 21 rounds of 50: canvas median %.1f us, statistics median %.1f us, "
        "statistics / canvas median %.2f (min %.2f, max %.2f)\n",
        median(canvasUs), median(statsUs), median(ratio), *std::min_element(ratio.begin(), ratio.end()),
        *std::max_element(ratio.begin(), ratio.end()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printInterleaved();
    return 0;
}
