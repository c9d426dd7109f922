// One full canvas paint (60 draws, 13 jackpot rows, 10 predictions with hits, the mouse over a
// filled chart cell) against the bare copy of a 688 x 421 bitmap, and the share of the text calls.
//
// After the Google Benchmark figures, the full paint runs interleaved with a plain QPainter that
// draws the same fills, lines and texts (each text with drawText(rect, flags, text), as a program
// without our layer would) into a persistent image: rounds alternate a batch of each, and the
// median and spread of both and of their ratio are printed.
#include "bench/support/PaintBench.h"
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
#include "tests/support/FreshAppState.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int width = canvasLayout::pictureWidth;
constexpr int height = canvasLayout::pictureHeight;

// A window back buffer of the picture's size and a paint manager with font 2.
struct CTarget : CPaintTarget {
    CTarget() : CPaintTarget(width, height, {12, 12, 12}) {}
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

// What one full paint of the sample state draws, in the canvas's order: fills (0x00RRGGBB),
// lines and texts (colour 0xAARRGGBB, format DT_ flags), the way the canvas composes them.
struct CFill {
    CPixelRect rect;
    unsigned rgb;
};
struct CLine {
    int x0, y0, x1, y1;
    unsigned rgb;
};
struct CText {
    CPixelRect rect;
    std::wstring text;
    unsigned argb;
    unsigned format;
};
struct CPaintContent {
    std::vector<CFill> fills;
    std::vector<CLine> lines;
    std::vector<CText> texts;
};

unsigned rgbOf(COLORREF c)
{
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

template <typename Captions, typename Columns>
void addHeader(CPaintContent& content, const CPixelRect& line, const Captions& captions,
               const Columns& columns)
{
    content.fills.push_back({line, rgbOf(canvasPalette::headerBrush)});
    const unsigned frame = canvasPalette::headerFrame & 0xFFFFFF;
    content.fills.push_back({{line.left, line.top, line.right, line.top + 1}, frame});
    content.fills.push_back({{line.left, line.bottom - 1, line.right, line.bottom}, frame});
    content.fills.push_back({{line.left, line.top, line.left + 1, line.bottom}, frame});
    content.fills.push_back({{line.right - 1, line.top, line.right, line.bottom}, frame});
    for (int c = 0; c < canvasLayout::tableColumns; ++c)
        content.texts.push_back({canvasLayout::cellRect(columns[c], line), captions[c],
                                 canvasPalette::greyText, canvasFormat::cell});
}

CPaintContent contentOfOnePaint()
{
    using namespace canvasLayout;
    UpdateCountdown();
    CPaintContent content;
    content.fills.push_back({{0, 0, width, height}, 0x181C24});
    for (int k = 0; k < trendChart::rows; ++k) {
        const DrawRecord& draw = AppState.draws[k];
        for (int p = record::drawFirstRed; p < record::drawFirstRed + 6; ++p)
            content.fills.push_back(
                {cellFillRect(k, columnOfRed(draw[p])), rgbOf(canvasPalette::redCellBrush)});
        content.fills.push_back(
            {cellFillRect(k, columnOfBlue(draw[record::drawBlue])), rgbOf(canvasPalette::blueCellBrush)});
    }
    const int cell = trendChart::cellSize;
    for (int i = 0; i <= trendChart::rows; ++i)
        content.lines.push_back(
            {0, cell * i, chartRect.right, cell * i,
             rgbOf(isStrongHorizontal(i) ? canvasPalette::strongPen : canvasPalette::finePen)});
    for (int j = 0; j <= trendChart::columns; ++j)
        content.lines.push_back(
            {cell * j, 0, cell * j, chartRect.bottom,
             rgbOf(isStrongVertical(j) ? canvasPalette::strongPen : canvasPalette::finePen)});
    content.lines.push_back(
        {0, AppState.mouseY, chartRect.right, AppState.mouseY, rgbOf(canvasPalette::strongPen)});
    content.lines.push_back(
        {AppState.mouseX, 0, AppState.mouseX, chartRect.bottom, rgbOf(canvasPalette::strongPen)});
    if (const auto tip = cellTipAt(AppState.draws, AppState.mouseX, AppState.mouseY)) {
        content.fills.push_back({tip->box, rgbOf(canvasPalette::tipBrush)});
        content.texts.push_back({tip->box, tip->text, canvasPalette::tipText, canvasFormat::tip});
    }
    content.texts.push_back(
        {countdownRect, AppState.countdownText, canvasPalette::countdownText, canvasFormat::countdown});
    content.texts.push_back({countdownRect, FormatPrizePool(AppState.prizePool), canvasPalette::countdownText,
                             canvasFormat::prizePool});
    addHeader(content, panelLine(drawPanelRect, 1), drawHistoryCaptions(), drawColumns);
    const unsigned drawColours[] = {canvasPalette::drawCellText, canvasPalette::drawCellText,
                                    canvasPalette::redText,      canvasPalette::blueText,
                                    canvasPalette::drawCellText, canvasPalette::drawCellText};
    for (int i = drawTableRows - 1; i >= 0; --i) {
        const auto cells = drawLineTexts(&AppState.draws[i], &AppState.winnerRecords[i]);
        for (int c = 0; c < tableColumns; ++c)
            if (!cells[c].empty())
                content.texts.push_back({cellRect(drawColumns[c], panelLine(drawPanelRect, 14 - i)), cells[c],
                                         drawColours[c], canvasFormat::cell});
    }
    addHeader(content, panelLine(historyPanelRect, 0), predictionHistoryCaptions(), historyColumns);
    const unsigned historyColours[] = {canvasPalette::greyText, canvasPalette::greyText,
                                       canvasPalette::redText,  canvasPalette::blueText,
                                       canvasPalette::greyText, canvasPalette::greyText};
    const auto lines = readHistoryWindow();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto cells = predictionLineTexts(lines[k], CountHits(lines[k].prediction));
        for (int c = 0; c < tableColumns; ++c)
            if (!cells[c].empty())
                content.texts.push_back({cellRect(historyColumns[c], panelLine(historyPanelRect, int(k) + 1)),
                                         cells[c], historyColours[c], canvasFormat::cell});
    }
    return content;
}

int qtAlignmentOf(unsigned format)
{
    int flags = Qt::TextSingleLine;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    return flags;
}

// The same picture with a plain QPainter into `image`.
void plainPaint(QImage& image, const CPaintContent& content, const QFont& font)
{
    QPainter painter(&image);
    for (const CFill& f : content.fills)
        painter.fillRect(
            QRect(f.rect.left, f.rect.top, f.rect.right - f.rect.left, f.rect.bottom - f.rect.top),
            QColor(QRgb(f.rgb)));
    for (const CLine& l : content.lines) {
        painter.setPen(QColor(QRgb(l.rgb)));
        painter.drawLine(l.x0, l.y0, l.x1, l.y1);
    }
    painter.setFont(font);
    for (const CText& t : content.texts) {
        painter.setPen(QColor(QRgb(t.argb & 0xFFFFFF)));
        painter.drawText(
            QRect(t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top),
            qtAlignmentOf(t.format), QString::fromStdWString(t.text));
    }
}

// The text calls of one full paint alone: countdown, prize pool, both tables and the tip.
void BM_TextOfOnePaint(benchmark::State& state)
{
    sampleStateWithMouseOverACell();
    const CPaintContent content = contentOfOnePaint();
    CTarget target;
    for (auto _ : state)
        for (const CText& t : content.texts)
            CRenderEngine::DrawTextW(target.dc, &target.manager,
                                     RECT{t.rect.left, t.rect.top, t.rect.right, t.rect.bottom},
                                     t.text.c_str(), t.argb, 2, t.format);
    state.counters["texts"] = static_cast<double>(content.texts.size());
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
    resetAppState();
    AppState.mouseX = -100;
    paintRepeatedly(state);
}
BENCHMARK(BM_EmptyPaint)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Rounds that alternate a batch of full canvas paints and a batch of plain QPainter paints.
void compareWithPlainQPainter(int rounds, int paintsPerBatch, bool keptLayouts)
{
    CRenderEngine::SetTextCacheEnabled(keptLayouts);
    sampleStateWithMouseOverACell();
    const CPaintContent content = contentOfOnePaint();
    CTarget target;
    auto canvas = std::make_unique<CCanvasUI>();
    canvas->SetManager(&target.manager, nullptr);
    canvas->SetBkColor(0xFF181C24);
    canvas->SetPos({0, 0, width, height});
    QImage image(width, height, QImage::Format_RGB32);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    const CInterleavedRounds times = interleavedRounds(
        rounds, paintsPerBatch, [&] { canvas->DoPaint(target.dc, canvas->GetPos()); },
        [&] { plainPaint(image, content, font); });
    const CSpread o = spreadOf(times.first), p = spreadOf(times.second), q = spreadOf(times.ratio);
    std::printf("\nfull paint %s against a plain QPainter drawing the same %zu fills, %zu lines and %zu "
                "texts\n(%d interleaved rounds of %d paints each)\n",
                keptLayouts ? "with kept text layouts" : "laying every text out afresh", content.fills.size(),
                content.lines.size(), content.texts.size(), rounds, paintsPerBatch);
    std::printf("  full canvas paint   median %8.1f us  (%.1f .. %.1f)\n", o.median, o.low, o.high);
    std::printf("  plain QPainter      median %8.1f us  (%.1f .. %.1f)\n", p.median, p.low, p.high);
    std::printf("  ratio               median %8.3f     (%.3f .. %.3f)%s\n", q.median, q.low, q.high,
                keptLayouts ? "   goal <= 0.5" : "");
    CRenderEngine::SetTextCacheEnabled(true);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed to paint off screen
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithPlainQPainter(15, 20, true);
    compareWithPlainQPainter(15, 20, false); // the paint as it was before texts were kept
    return 0;
}
