// One full canvas paint (60 draws, 13 jackpot rows, 10 predictions with hits, the mouse over a
// filled chart cell) against the bare copy of a 688 x 421 bitmap, and the share of the text calls.
#include "canvas/CCanvasUI.h"
#include "canvas/CanvasLayout.h"
#include "canvas/DrawHistoryText.h"
#include "canvas/PredictionHistoryText.h"
#include "canvas/TrendChartGeometry.h"
#include "core/AppState.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/win/Gdi.h"
#include "tests/canvas/CanvasSampleState.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int width = canvasLayout::pictureWidth;
constexpr int height = canvasLayout::pictureHeight;

// A window back buffer of the picture's size and a paint manager with font 2.
struct CTarget {
    CTarget()
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        SelectObject(dc, bitmap);
        for (int id = 0; id <= 2; ++id)
            manager.AddFont(id, L"WenQuanYi Micro Hei", 12, false);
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

void sampleStateWithMouseOverACell()
{
    canvasSample::fill(AppState);
    AppState.mouseX = static_cast<int>(7 * columnOfRed(AppState.draws[3][1])) + 4;
    AppState.mouseY = 414 - 7 * 3 + 3;
}

// Full paints of a canvas of the main window's size, from whatever AppState holds.
void paintRepeatedly(benchmark::State& state)
{
    CTarget target;
    auto canvas = std::make_unique<CCanvasUI>();
    canvas->SetManager(&target.manager, nullptr);
    canvas->SetBkColor(0xFF181C24);
    canvas->SetPos({0, 0, width, height});
    for (auto _ : state)
        canvas->DoPaint(target.dc, canvas->GetPos());
}

void BM_FullPaint(benchmark::State& state)
{
    sampleStateWithMouseOverACell();
    paintRepeatedly(state);
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The baseline: the one copy every paint ends with, of a bitmap made beforehand.
void BM_BareCopy(benchmark::State& state)
{
    CTarget target;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(target.dc, width, height);
    SelectObject(mem, bitmap);
    for (auto _ : state)
        BitBlt(target.dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
    DeleteDC(mem);
    DeleteObject(bitmap);
}
BENCHMARK(BM_BareCopy)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The text calls of one full paint alone: countdown, prize pool, both tables and the tip.
void BM_TextOfOnePaint(benchmark::State& state)
{
    sampleStateWithMouseOverACell();
    UpdateCountdown();
    CTarget target;
    std::vector<std::pair<CPixelRect, std::wstring>> texts;
    texts.emplace_back(canvasLayout::countdownRect, AppState.countdownText);
    texts.emplace_back(canvasLayout::countdownRect, FormatPrizePool(AppState.prizePool));
    for (int c = 0; c < 6; ++c) {
        texts.emplace_back(canvasLayout::cellRect(canvasLayout::drawColumns[c],
                                                  canvasLayout::panelLine(canvasLayout::drawPanelRect, 1)),
                           drawHistoryCaptions()[c]);
        texts.emplace_back(canvasLayout::cellRect(canvasLayout::historyColumns[c],
                                                  canvasLayout::panelLine(canvasLayout::historyPanelRect, 0)),
                           predictionHistoryCaptions()[c]);
    }
    for (int i = 0; i < 13; ++i) {
        const auto cells = drawLineTexts(&AppState.draws[i], &AppState.winnerRecords[i]);
        for (int c = 0; c < 6; ++c)
            texts.emplace_back(
                canvasLayout::cellRect(canvasLayout::drawColumns[c],
                                       canvasLayout::panelLine(canvasLayout::drawPanelRect, 14 - i)),
                cells[c]);
    }
    const auto lines = readHistoryWindow();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto cells = predictionLineTexts(lines[k], CountHits(lines[k].prediction));
        for (int c = 0; c < 6; ++c)
            if (!cells[c].empty())
                texts.emplace_back(canvasLayout::cellRect(
                                       canvasLayout::historyColumns[c],
                                       canvasLayout::panelLine(canvasLayout::historyPanelRect, int(k) + 1)),
                                   cells[c]);
    }
    if (const auto tip = cellTipAt(AppState.draws, AppState.mouseX, AppState.mouseY))
        texts.emplace_back(tip->box, tip->text);

    for (auto _ : state)
        for (const auto& [r, s] : texts)
            CRenderEngine::DrawTextW(target.dc, &target.manager, RECT{r.left, r.top, r.right, r.bottom},
                                     s.c_str(), 0xFFC0C0C0, 2, canvasFormat::cell);
    state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_TextOfOnePaint)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The grid lines and the crosshair of one paint alone, as MoveToEx/LineTo pairs.
void BM_LinesOfOnePaint(benchmark::State& state)
{
    CTarget target;
    HPEN pen = CreatePen(PS_SOLID, 1, 0x404040);
    SelectObject(target.dc, pen);
    for (auto _ : state) {
        for (int i = 0; i <= 60; ++i) {
            MoveToEx(target.dc, 0, 7 * i, nullptr);
            LineTo(target.dc, 343, 7 * i);
        }
        for (int j = 0; j <= 49; ++j) {
            MoveToEx(target.dc, 7 * j, 0, nullptr);
            LineTo(target.dc, 7 * j, 420);
        }
        MoveToEx(target.dc, 0, 200, nullptr);
        LineTo(target.dc, 343, 200);
        MoveToEx(target.dc, 100, 0, nullptr);
        LineTo(target.dc, 100, 420);
    }
    DeleteObject(pen);
}
BENCHMARK(BM_LinesOfOnePaint)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A paint of an empty state with the mouse away: the fixed cost of buffer, grid and headers.
void BM_EmptyPaint(benchmark::State& state)
{
    AppState = CAppState{};
    AppState.mouseX = -100;
    paintRepeatedly(state);
}
BENCHMARK(BM_EmptyPaint)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed to paint off screen
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
