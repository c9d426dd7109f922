// What the GDI and text tests share: a small off-screen bitmap in a memory context, and
// one-call fills and lines that release their brush and pen again.
#pragma once

#include "platform/win/Gdi.h"

namespace gditest {

// A memory context with a w x h bitmap selected, freed at the end of the test.
struct CCanvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    CCanvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h))
    {
        previous = SelectObject(dc, bitmap);
    }
    ~CCanvas()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;
};

inline void fill(HDC dc, RECT rc, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// A one-pixel solid line from (x0, y0) up to but not including (x1, y1).
inline void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace gditest
