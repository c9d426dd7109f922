/*
 * Paints the statistics picture: it turns the loaded draws into figures and draws two bar charts,
 * the text lines and a tip from them. DoPaint stores the position, the target and one set of
 * figures in members; the painting methods between BeginBuffer and EndBuffer read those and draw
 * into memDC, in coordinates counted from the control's top left corner. Later steps lie over
 * earlier ones, so their order matters.
 */
#include "stats/CStatsUI.h"

#include "core/AppState.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/win/Gdi.h"
#include "platform/win/OffscreenPaint.h"
#include "platform/win/PixelPaint.h"
#include "platform/win/ScopedGdiObject.h"
#include "stats/StatsLayout.h"
#include "stats/StatsText.h"

#include <algorithm>
#include <string>

namespace {

using namespace statsLayout;

// A template because the red and blue arrays may differ in size; the member pointer picks the
// figure to compare. The result is never below 0.
template <typename Numbers>
int largestOf(const Numbers& numbers, int CNumberFigures::*field)
{
    int largest = 0;
    for (const CNumberFigures& f : numbers)
        largest = std::max(largest, f.*field);
    return largest;
}

// Heat comes before the colour group: a hot red and a hot blue number get the same bar colour, and
// only a usual one shows its group.
std::uint32_t barColour(const CNumberFigures& f, bool red)
{
    if (f.heat == EHeat::hot)
        return statsPalette::hotBar;
    if (f.heat == EHeat::cold)
        return statsPalette::coldBar;
    return red ? statsPalette::redBar : statsPalette::blueBar;
}

} // namespace

CStatsUI::~CStatsUI() = default;

LPCTSTR CStatsUI::GetClass() const
{
    return L"StatsUI";
}

// Only stores the count, a negative one as 0, which leads to the no-data picture. The figures
// follow at the next paint.
void CStatsUI::SetDrawWindow(int draws)
{
    drawWindow = std::max(draws, 0);
}

CWindowFigures CStatsUI::Figures() const
{
    return windowFigures(AppState.draws, drawWindow);
}

void CStatsUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CContainerUI::DoPaint(hDC, rcPaint);
    // BeginBuffer reads controlRect and targetDC, and the painting methods read figures, so all
    // three are set before it.
    controlRect = GetPos();
    targetDC = hDC;
    figures = Figures();

    BeginBuffer();
    if (figures.drawsUsed == 0) {
        PaintNoData();
    } else {
        PaintFrequencyChart();
        PaintAbsenceChart();
        PaintLines();
        PaintSampleMark();
        // Last, so that the tip covers the charts, the lines and the sample mark.
        PaintTip();
    }
    EndBuffer();
}

// Figures of the generated sample history look like real ones: a mark over them says they are not.
void CStatsUI::PaintSampleMark()
{
    if (!AppState.sampleDraws)
        return;
    const RECT box = toRect(sampleMarkRect);
    CScopedBrush brush(CreateSolidBrush(statsPalette::sampleMarkBrush));
    FillRect(memDC, &box, brush);
    Text(sampleMarkRect, sampleDrawsMark, statsPalette::sampleMarkText, textFont, statsFormat::centre);
}

void CStatsUI::BeginBuffer()
{
    beginOffscreenPaint(targetDC, controlRect, GetBkColor(), memDC, memBitmap);
}

void CStatsUI::EndBuffer()
{
    endOffscreenPaint(targetDC, controlRect, memDC, memBitmap);
}

void CStatsUI::Text(const CPixelRect& r, const std::wstring& s, DWORD colour, int font, UINT format)
{
    if (!s.empty())
        CRenderEngine::DrawTextW(memDC, GetManager(), toRect(r), s.c_str(), colour, font, format);
}

void CStatsUI::PaintNoData()
{
    Text(noDataRect, statsText::noData, statsPalette::titleText, textFont, statsFormat::centre);
}

// Grid lines and numbers at each step of the scale, the axis on the left and the base line.
void CStatsUI::PaintScale(const CChartFrame& chart, int top)
{
    CScopedPen grid(CreatePen(PS_SOLID, 1, statsPalette::gridPen));
    CScopedPen axis(CreatePen(PS_SOLID, 1, statsPalette::axisPen));
    // The old pen goes back in at the end: GDI cannot delete a pen still selected into a device
    // context, and both pens are deleted when they leave scope.
    HGDIOBJ previous = SelectObject(memDC, grid);
    const int step = axisStep(top);
    // The step must be above 0 or this loop would not end. A top of 20 with a step of 5 would give
    // rows at 0, 5, 10, 15 and 20; row 0 takes the axis pen as the base line.
    for (int v = 0; v <= top; v += step) {
        const int row = valueRow(chart, v, top);
        SelectObject(memDC, v == 0 ? axis : grid);
        drawLine(memDC, chart.plot.left - 4, row, chart.plot.right, row);
        Text({0, row - 8, scaleRight, row + 8}, std::to_wstring(v), statsPalette::scaleText, smallFont,
             statsFormat::right);
    }
    SelectObject(memDC, axis);
    drawLine(memDC, chart.plot.left, chart.plot.top, chart.plot.left, chart.plot.bottom + 1);
    SelectObject(memDC, previous);
}

void CStatsUI::PaintNumberLabels(const CChartFrame& chart)
{
    for (int v = 1; v <= lottery::redMax; ++v)
        Text(labelOf(chart, true, v), std::to_wstring(v), statsPalette::scaleText, smallFont,
             statsFormat::centre);
    for (int v = 1; v <= lottery::blueMax; ++v)
        Text(labelOf(chart, false, v), std::to_wstring(v), statsPalette::scaleText, smallFont,
             statsFormat::centre);
}

void CStatsUI::PaintFrequencyChart()
{
    const CChartFrame& chart = frequencyChart;
    // high + 1 is the lowest hot count, so axisTop is given at least that even when the bars are
    // shorter: with highs of at most 6 and a largest count of 5, it gets 7.
    const int top = axisTop(std::max({largestOf(figures.reds, &CNumberFigures::count),
                                      largestOf(figures.blues, &CNumberFigures::count), figures.red.high + 1,
                                      figures.blue.high + 1}));
    Text(chart.title, statsText::frequencyTitle, statsPalette::titleText, textFont, statsFormat::left);
    PaintScale(chart, top);
    auto bars = [&](const auto& numbers, bool red) {
        for (const CNumberFigures& f : numbers) {
            const CPixelRect slot = slotOf(chart, red, f.number);
            const RECT bar{slot.left + barInset, valueRow(chart, f.count, top), slot.right - barInset,
                           chart.plot.bottom};
            // Made anew for each number because the heat decides the colour; the mark below shares
            // it.
            CScopedBrush brush(CreateSolidBrush(barColour(f, red)));
            FillRect(memDC, &bar, brush);
            // A mark under the axis as well: a cold number may have no bar at all.
            const RECT mark{bar.left, chart.markTop, bar.right, chart.labelTop};
            if (f.heat != EHeat::usual)
                FillRect(memDC, &mark, brush);
        }
    };
    bars(figures.reds, true);
    bars(figures.blues, false);

    // The chance lines run across their bars, over them.
    CScopedPen pen(CreatePen(PS_SOLID, 1, statsPalette::chancePen));
    HGDIOBJ previous = SelectObject(memDC, pen);
    const int redRow = valueRow(chart, figures.red.mean, top);
    const int blueRow = valueRow(chart, figures.blue.mean, top);
    // Each group has its own mean, so its line runs from its first slot to its last and no
    // further.
    drawLine(memDC, slotOf(chart, true, 1).left, redRow, slotOf(chart, true, lottery::redMax).right, redRow);
    drawLine(memDC, slotOf(chart, false, 1).left, blueRow, slotOf(chart, false, lottery::blueMax).right, blueRow);
    SelectObject(memDC, previous);
    PaintNumberLabels(chart);
}

void CStatsUI::PaintAbsenceChart()
{
    const CChartFrame& chart = absenceChart;
    // Absences count over all draws loaded and may pass the window's longest run.
    const int top = axisTop(std::max({largestOf(figures.reds, &CNumberFigures::longestAbsence),
                                      largestOf(figures.blues, &CNumberFigures::longestAbsence),
                                      largestOf(figures.reds, &CNumberFigures::absence),
                                      largestOf(figures.blues, &CNumberFigures::absence)}));
    Text(chart.title, statsText::absenceTitle, statsPalette::titleText, textFont, statsFormat::left);
    PaintScale(chart, top);
    // Heat plays no part in this chart, so two brushes do for all bars.
    CScopedBrush redBrush(CreateSolidBrush(statsPalette::redBar));
    CScopedBrush blueBrush(CreateSolidBrush(statsPalette::blueBar));
    CScopedPen pen(CreatePen(PS_SOLID, 1, statsPalette::longestPen));
    HGDIOBJ previous = SelectObject(memDC, pen);
    auto bars = [&](const auto& numbers, bool red) {
        for (const CNumberFigures& f : numbers) {
            const CPixelRect slot = slotOf(chart, red, f.number);
            const RECT bar{slot.left + barInset, valueRow(chart, f.absence, top), slot.right - barInset,
                           chart.plot.bottom};
            FillRect(memDC, &bar, red ? redBrush : blueBrush);
            // Drawn after its bar, so the line still shows when the current absence is longer than
            // the window's longest run and the bar rises past it.
            const int longest = valueRow(chart, f.longestAbsence, top);
            drawLine(memDC, slot.left + 1, longest, slot.right - 1, longest);
        }
    };
    bars(figures.reds, true);
    bars(figures.blues, false);
    SelectObject(memDC, previous);
    PaintNumberLabels(chart);
}

void CStatsUI::PaintLines()
{
    Text(hotLine, statsText::heatLine(figures, EHeat::hot), statsPalette::hotText, textFont,
         statsFormat::left);
    Text(coldLine, statsText::heatLine(figures, EHeat::cold), statsPalette::coldText, textFont,
         statsFormat::left);
    Text(chanceLine, statsText::chanceLine, statsPalette::chanceText, textFont, statsFormat::left);
}

// A white box beside the mouse with the exact figures of the number under it, kept inside the
// picture.
void CStatsUI::PaintTip()
{
    // The mouse is in window coordinates, the slots in picture coordinates: x 130 over a control
    // starting at 100 becomes 30.
    const int x = mousePoint.x - controlRect.left;
    const int y = mousePoint.y - controlRect.top;
    const auto hit = slotAt(x, y);
    if (!hit)
        return;
    const int width = controlRect.right - controlRect.left;
    const int height = controlRect.bottom - controlRect.top;
    // The minimum pulls the box back from the right edge, then the maximum keeps it from starting
    // before 0. If the picture were 100 wide and the tip 150, left would go from -50 to 0 and the
    // box would stick out on the right only.
    const int left = std::max(0, std::min(x + 12, width - tipWidth));
    const int topEdge = std::max(0, std::min(y + 16, height - tipHeight));
    const CPixelRect box{left, topEdge, left + tipWidth, topEdge + tipHeight};
    const RECT rect = toRect(box);
    CScopedBrush white(CreateSolidBrush(statsPalette::tipBrush));
    FillRect(memDC, &rect, white);
    Text(box, statsText::tip(figures, hit->red, hit->number), statsPalette::tipText, smallFont,
         statsFormat::centre);
}
