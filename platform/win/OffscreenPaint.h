// The off-screen bitmap a painted control composes its picture in, so that the picture reaches
// the screen in one copy, free of flicker: made at the start of a paint over the control's
// rectangle and filled with its background colour, copied and released at the end. The control
// keeps the two handles (memDC, memBitmap) for its drawing steps; nothing survives the paint.
#pragma once

#include "platform/win/Gdi.h"
#include "platform/win/ScopedGdiObject.h"

// memDC = a memory device context compatible with the screen; memBitmap = a bitmap compatible
// with `target` of `control`'s size, selected into memDC and filled with `background` (a control
// colour 0xAARRGGBB; alpha is ignored). GDI failures leave null handles, and drawing on them
// does nothing.
inline void beginOffscreenPaint(HDC target, const RECT& control, DWORD background, HDC& memDC,
                                HBITMAP& memBitmap)
{
    const int width = control.right - control.left;
    const int height = control.bottom - control.top;
    memDC = CreateCompatibleDC(nullptr);
    memBitmap = CreateCompatibleBitmap(target, width, height);
    SelectObject(memDC, memBitmap);
    const RECT all{0, 0, width, height};
    const CScopedBrush brush(
        CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF)));
    FillRect(memDC, &all, brush);
}

// Copies the whole bitmap to `target` at the control's place (SRCCOPY), then releases memDC and
// memBitmap and sets both to null.
inline void endOffscreenPaint(HDC target, const RECT& control, HDC& memDC, HBITMAP& memBitmap)
{
    BitBlt(target, control.left, control.top, control.right - control.left, control.bottom - control.top,
           memDC, 0, 0, SRCCOPY);
    DeleteDC(memDC);
    DeleteObject(memBitmap);
    memDC = nullptr;
    memBitmap = nullptr;
}
