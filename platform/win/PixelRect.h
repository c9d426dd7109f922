// A rectangle of pixels in a painted control's own coordinates, for layouts worked out as plain
// constexpr values (the canvas's, the statistics window's) and tested without a window.
// (left, top, right, bottom), right and bottom exclusive. No Qt and no handle types: the layouts
// that use it also build without Qt; platform/win/PixelPaint.h turns it into a RECT.
#pragma once

struct CPixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Inside means left <= x < right and top <= y < bottom, as GDI's PtInRect has it.
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    friend constexpr bool operator==(const CPixelRect&, const CPixelRect&) = default;
};
