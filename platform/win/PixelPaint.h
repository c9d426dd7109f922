// The few drawing steps that the painted controls share over a CPixelRect layout.
#pragma once

#include "platform/win/Gdi.h"
#include "platform/win/PixelRect.h"

inline RECT toRect(const CPixelRect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

// A line from (x0, y0) up to, but not including, (x1, y1) in the selected pen.
inline void drawLine(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}
