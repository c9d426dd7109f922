// The statistics window against the canvas in the same run: opening the window to its first
// painted picture, and one full paint of the statistics control (100 draws of the real history,
// the mouse over a bar) against one full paint of the canvas (its sample state).
//
// After the Google Benchmark figures, the two full paints run interleaved in rounds and the
// median of each and of their ratio (statistics / canvas) are printed.
#include "bench/support/PaintBench.h"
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

#include <cstdio>
#include <memory>

namespace {

// The layouts' fonts 0, 1 and 2.
const std::initializer_list<int> layoutFontSizes = {12, 12, 10};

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
    CPaintTarget target{canvasLayout::pictureWidth, canvasLayout::pictureHeight, layoutFontSizes};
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
    CPaintTarget target{statsLayout::pictureWidth, statsLayout::pictureHeight, layoutFontSizes};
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

// Rounds of 50 paints of each, alternating, so that both see the same machine load.
void printInterleaved()
{
    CFreshAppState fresh;
    sampleState();
    CCanvasPainter canvas;
    CStatsPainter stats;
    const CInterleavedRounds times = interleavedRounds(
        21, 50, [&] { stats.Paint(); }, [&] { canvas.Paint(); });
    const CSpread ratio = spreadOf(times.ratio);
    std::printf(
        "\ninterleaved full paints, 21 rounds of 50: canvas median %.1f us, statistics median %.1f us, "
        "statistics / canvas median %.2f (min %.2f, max %.2f)\n",
        spreadOf(times.second).median, spreadOf(times.first).median, ratio.median, ratio.low, ratio.high);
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
