// The statistics control: frequency bars of every red and blue number over the newest N draws
// against the chance line, the absence chart, the hot and cold lines and the line about chance,
// composed from AppState.draws at every paint in an off-screen bitmap and copied in one BitBlt.
#pragma once

#include "platform/dui/CContainerUI.h"
#include "platform/win/WinTypes.h"
#include "stats/NumberFigures.h"

class CStatsUI : public CContainerUI {
public:
    CStatsUI() = default;
    ~CStatsUI() override;

    LPCTSTR GetClass() const override; // "StatsUI"

    // The window of draws asked for (30, 50 or 100 in the window; any count here). The figures
    // cover at most as many draws as are loaded.
    int DrawWindow() const { return drawWindow; }
    void SetDrawWindow(int draws);
    // The mouse in client coordinates of the window; a tip shows over a number's column.
    void SetMousePoint(POINT clientPoint) { mousePoint = clientPoint; }

    // The figures the next paint shows.
    CWindowFigures Figures() const;

    // Paints the whole picture whatever `rcPaint` asks for. GDI failures leave parts undrawn.
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

private:
    void BeginBuffer();
    void PaintNoData();
    void PaintFrequencyChart();
    void PaintAbsenceChart();
    void PaintLines();
    void PaintSampleMark();
    void PaintTip();
    void EndBuffer();

    void PaintScale(const struct CChartFrame& chart, int top);
    void PaintNumberLabels(const struct CChartFrame& chart);
    void Text(const struct CPixelRect& r, const std::wstring& s, DWORD colour, int font, UINT format);

    int drawWindow = numberStats::defaultWindow;
    POINT mousePoint{-1000, -1000};

    // Scratch values of the paint in progress.
    HDC memDC = nullptr;
    HBITMAP memBitmap = nullptr;
    HDC targetDC = nullptr;
    RECT controlRect{};
    CWindowFigures figures;
};
