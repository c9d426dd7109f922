// The painted control of the main window: the trend chart on the left, the draw history on the
// upper right and the prediction history on the lower right, composed from AppState at every
// paint in an off-screen bitmap and copied to the screen in one operation.
#pragma once

#include "platform/dui/CContainerUI.h"
#include "platform/win/WinTypes.h"

class CCanvasUI : public CContainerUI {
public:
    CCanvasUI() = default;
    ~CCanvasUI() override;

    // Paints the whole picture whatever `rcPaint` asks for; also renews AppState.mouseInHistory
    // and AppState.countdownText. GDI failures leave parts undrawn and are not reported.
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

private:
    // The steps of one paint, in order. Each makes and releases its own pens and brushes.
    void BeginBuffer();
    void LayoutPanels();
    void PaintTrendCells();
    void PaintTrendGrid();
    void PaintCrosshair();
    void PaintCellTip();
    void PaintDrawHistory();
    void PaintPredictionHistory();
    void PaintSampleMark();
    void EndBuffer();

    // Scratch values of the paint in progress; nothing survives a paint.
    HDC memDC = nullptr;
    HBITMAP memBitmap = nullptr;
    RECT memRect{};
    HDC targetDC = nullptr;
    RECT controlRect{};
    DWORD backColor = 0;
    POINT mousePos{};
    RECT chartRect{};
    RECT drawPanelRect{};
    RECT historyPanelRect{};
};
