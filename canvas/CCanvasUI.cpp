/*
 * Composes the main window's whole picture anew at each paint, from AppState and the fixed
 * rectangles of canvasLayout. DoPaint sets the scratch members, then runs the steps between
 * BeginBuffer and EndBuffer; each draws into memDC over what earlier steps left, so their order is
 * also the stacking order. The table texts arrive from the two history text modules as arrays of
 * six cells that line up with the column arrays. A paint also writes to AppState: whether the
 * mouse is in the prediction panel, and the countdown text.
 */
#include "canvas/CCanvasUI.h"

#include "canvas/CanvasLayout.h"
#include "canvas/DrawHistoryText.h"
#include "canvas/PredictionHistoryText.h"
#include "canvas/TrendChartGeometry.h"
#include "core/AppState.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/win/Gdi.h"
#include "platform/win/OffscreenPaint.h"
#include "platform/win/PixelPaint.h"
#include "platform/win/ScopedGdiObject.h"

#include <string>

namespace {

// CPixelRect and FillRect both leave out the right and bottom edges, so neighbouring table lines
// meet without overlapping.
void fill(HDC dc, const CPixelRect& r, HBRUSH brush)
{
    const RECT rect = toRect(r);
    FillRect(dc, &rect, brush);
}

// An empty string draws nothing, which is how a missing record leaves its cells blank. The fixed 2
// is the manager's font id, so that one font sets the size of all canvas text.
void text(HDC dc, CPaintManagerUI* manager, const CPixelRect& r, const std::wstring& s, DWORD colour,
          UINT format)
{
    if (s.empty())
        return;
    CRenderEngine::DrawTextW(dc, manager, toRect(r), s.c_str(), colour, 2, format);
}

// The header line of a table: filled, framed, captions in their columns.
template <typename Captions, typename Columns>
void header(HDC dc, CPaintManagerUI* manager, const CPixelRect& lineRect, HBRUSH brush,
            const Captions& captions, const Columns& columns)
{
    fill(dc, lineRect, brush);
    const RECT frame = toRect(lineRect);
    CRenderEngine::DrawRect(dc, frame, 1, canvasPalette::headerFrame);
    // The captions are indexed by the column count, so they need at least as many entries as there
    // are columns.
    for (std::size_t c = 0; c < columns.size(); ++c)
        text(dc, manager, canvasLayout::cellRect(columns[c], lineRect), captions[c], canvasPalette::greyText,
             canvasFormat::cell);
}

} // namespace

CCanvasUI::~CCanvasUI() = default;

void CCanvasUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // The base class paints straight to hDC; the finished buffer is copied over it at the end.
    CContainerUI::DoPaint(hDC, rcPaint);
    controlRect = GetPos();
    backColor = GetBkColor();
    targetDC = hDC;
    // Moves the mouse into picture coordinates, the ones canvasLayout uses: with the control at
    // (10, 20), a mouse at (110, 70) becomes (100, 50).
    mousePos = POINT{AppState.mouseX - controlRect.left, AppState.mouseY - controlRect.top};

    BeginBuffer();
    LayoutPanels();
    PaintTrendCells();
    PaintTrendGrid();
    PaintCrosshair();
    // Has to precede PaintDrawHistory, which draws AppState.countdownText; the other way round the
    // panel would show the previous paint's text.
    UpdateCountdown();
    PaintDrawHistory();
    PaintPredictionHistory();
    // Last before the copy, so that nothing paints over the mark.
    PaintSampleMark();
    EndBuffer();
}

// memDC and memBitmap belong to one paint, from here to EndBuffer, so a new drawing step has to
// sit between the two calls.
void CCanvasUI::BeginBuffer()
{
    beginOffscreenPaint(targetDC, controlRect, backColor, memDC, memBitmap); // filled with backColor
    CopyRect(&memRect, &controlRect);
    OffsetRect(&memRect, -controlRect.left, -controlRect.top);
}

// Needs mousePos, and has to run before PaintTrendGrid, which reads chartRect.
void CCanvasUI::LayoutPanels()
{
    chartRect = toRect(canvasLayout::chartRect);
    drawPanelRect = toRect(canvasLayout::drawPanelRect);
    historyPanelRect = toRect(canvasLayout::historyPanelRect);
    // PtInRect leaves out the right and bottom edges: in this panel y = 245 counts as inside and y
    // = 421 does not.
    AppState.mouseInHistory = PtInRect(&historyPanelRect, mousePos) ? 1 : 0;
}

void CCanvasUI::EndBuffer()
{
    endOffscreenPaint(targetDC, controlRect, memDC, memBitmap);
}

void CCanvasUI::PaintTrendCells()
{
    const CScopedBrush red(CreateSolidBrush(canvasPalette::redCellBrush));
    const CScopedBrush blue(CreateSolidBrush(canvasPalette::blueCellBrush));
    const auto& draws = AppState.draws;
    // Row k shows draws[k]. The loop ends at the shorter of chart and list, so a short history
    // leaves the remaining rows in the background colour.
    for (int k = 0; k < trendChart::rows && static_cast<std::size_t>(k) < draws.size(); ++k) {
        const DrawRecord& draw = draws[k];
        for (int p = record::drawFirstRed; p < record::drawFirstRed + lottery::redsPerDraw; ++p)
            fill(memDC, cellFillRect(k, columnOfRed(draw[p])), red);
        fill(memDC, cellFillRect(k, columnOfBlue(draw[record::drawBlue])), blue);
    }
}

void CCanvasUI::PaintTrendGrid()
{
    const CScopedPen fine(CreatePen(PS_SOLID, 1, canvasPalette::finePen));
    const CScopedPen strong(CreatePen(PS_SOLID, 1, canvasPalette::strongPen));
    HGDIOBJ previous = SelectObject(memDC, fine);
    const int cell = trendChart::cellSize;
    // Both loops include their upper bound: n cells need n + 1 lines to be closed on both sides.
    for (int i = 0; i <= trendChart::rows; ++i) {
        SelectObject(memDC, isStrongHorizontal(i) ? strong : fine);
        drawLine(memDC, chartRect.left, chartRect.top + cell * i, chartRect.right, chartRect.top + cell * i);
    }
    for (int j = 0; j <= trendChart::columns; ++j) {
        SelectObject(memDC, isStrongVertical(j) ? strong : fine);
        // The last line runs one pixel further to set the corner that the others leave out.
        const int bottom = chartRect.bottom + (j == trendChart::columns ? 1 : 0);
        // The x values leave out chartRect.left, which is right only while canvasLayout starts the
        // chart at x = 0.
        drawLine(memDC, cell * j, chartRect.top, cell * j, bottom);
    }
    // GDI does not delete a pen that is still selected into a device context, so the old one goes
    // back before the scoped pens are destroyed.
    SelectObject(memDC, previous);
}

void CCanvasUI::PaintCrosshair()
{
    if (!crosshairShown(mousePos.x, mousePos.y))
        return;
    const CScopedPen pen(CreatePen(PS_SOLID, 1, canvasPalette::strongPen));
    HGDIOBJ previous = SelectObject(memDC, pen);
    // Both lines start at the picture's edge and end with the chart, so they stay out of the
    // tables.
    drawLine(memDC, 0, mousePos.y, canvasLayout::chartRect.right, mousePos.y);
    drawLine(memDC, mousePos.x, 0, mousePos.x, canvasLayout::chartRect.bottom);
    SelectObject(memDC, previous);
    // Comes after the lines so that the tip's box covers them; without a crosshair there is no tip
    // either.
    PaintCellTip();
}

void CCanvasUI::PaintCellTip()
{
    const auto tip = cellTipAt(AppState.draws, mousePos.x, mousePos.y);
    if (!tip)
        return;
    const CScopedBrush white(CreateSolidBrush(canvasPalette::tipBrush));
    fill(memDC, tip->box, white);
    text(memDC, GetManager(), tip->box, tip->text, canvasPalette::tipText, canvasFormat::tip);
}

void CCanvasUI::PaintDrawHistory()
{
    using namespace canvasLayout;
    CPaintManagerUI* manager = GetManager();
    text(memDC, manager, countdownRect, AppState.countdownText, canvasPalette::countdownText,
         canvasFormat::countdown);
    text(memDC, manager, countdownRect, FormatPrizePool(AppState.prizePool), canvasPalette::countdownText,
         canvasFormat::prizePool);

    const CScopedBrush brush(CreateSolidBrush(canvasPalette::headerBrush));
    header(memDC, manager, panelLine(canvasLayout::drawPanelRect, 1), brush, drawHistoryCaptions(),
           drawColumns);

    // Each cell shows when the record it comes from exists: draws and jackpot results are
    // paired by position, and either list may be shorter than 13.
    static constexpr DWORD colours[tableColumns] = {canvasPalette::drawCellText, canvasPalette::drawCellText,
                                                    canvasPalette::redText,      canvasPalette::blueText,
                                                    canvasPalette::drawCellText, canvasPalette::drawCellText};
    for (int i = drawTableRows - 1; i >= 0; --i) {
        const auto cells = drawLineTexts(recordAt(AppState.draws, i), recordAt(AppState.winnerRecords, i));
        const CPixelRect lineRect = panelLine(canvasLayout::drawPanelRect, 14 - i);
        for (int c = 0; c < tableColumns; ++c)
            text(memDC, manager, cellRect(drawColumns[c], lineRect), cells[c], colours[c],
                 canvasFormat::cell);
    }
}

// Numbers of the generated sample history look like real ones: a mark over them says they are not.
void CCanvasUI::PaintSampleMark()
{
    if (!AppState.sampleDraws)
        return;
    const CScopedBrush brush(CreateSolidBrush(canvasPalette::sampleMarkBrush));
    for (const CPixelRect& box : canvasLayout::sampleMarkBoxes) {
        fill(memDC, box, brush);
        text(memDC, GetManager(), box, sampleDrawsMark, canvasPalette::sampleMarkText, canvasFormat::tip);
    }
}

void CCanvasUI::PaintPredictionHistory()
{
    using namespace canvasLayout;
    CPaintManagerUI* manager = GetManager();
    // One read of the list and its window under the lock; the painting runs without it.
    const std::vector<CHistoryLine> lines = readHistoryWindow();

    const CScopedBrush brush(CreateSolidBrush(canvasPalette::headerBrush));
    header(memDC, manager, panelLine(canvasLayout::historyPanelRect, 0), brush, predictionHistoryCaptions(),
           historyColumns);

    static constexpr DWORD colours[tableColumns] = {canvasPalette::greyText, canvasPalette::greyText,
                                                    canvasPalette::redText,  canvasPalette::blueText,
                                                    canvasPalette::greyText, canvasPalette::greyText};
    // Worked out once for all lines. The loop passes a pointer into this optional, so it has to
    // outlive the loop.
    const std::optional<CDatedDraw> behind = drawsBehindCalendar();
    for (std::size_t k = 1; k <= lines.size(); ++k) {
        const CHistoryLine& entry = lines[k - 1];
        const CPixelRect lineRect = panelLine(canvasLayout::historyPanelRect, static_cast<int>(k));
        const RECT hover = toRect(lineRect);
        // The highlight goes down before the cells' texts, which it would otherwise cover.
        if (PtInRect(&hover, mousePos))
            fill(memDC, lineRect, brush);
        auto cells = predictionLineTexts(entry, CountHits(entry.prediction), behind ? &*behind : nullptr);
        // Waiting in the outbox: the server does not have it yet. The position cell says so in
        // the mark's colour; the hits stay, also for a prediction whose draw is known by now.
        const bool unsent = isUnsent(entry.prediction);
        if (unsent)
            markUnsent(cells);
        for (int c = 0; c < tableColumns; ++c)
            text(memDC, manager, cellRect(historyColumns[c], lineRect), cells[c],
                 unsent && c == 0 ? canvasPalette::unsentText : colours[c], canvasFormat::cell);
    }
}
