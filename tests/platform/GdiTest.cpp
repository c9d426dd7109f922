// GDI pixel rules on small off-screen bitmaps.
#include "platform/win/Gdi.h"

#include "tests/platform/GdiTestCanvas.h"

#include <gtest/gtest.h>

namespace {

using gditest::CCanvas;
using gditest::fill;
using gditest::line;

// Fixes the pixel rules that drawing code relies on: which edges fills and lines leave out, how
// drawing and copying are clipped, and how long selected objects live. The tests draw on tiny
// bitmaps and probe single pixels on both sides of a boundary, so an error of one pixel fails.
// Black stands for untouched, since new bitmaps are expected to start out black. Pens and bitmaps
// the tests select are swapped for the earlier object or released by deleting the context.
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

TEST(Gdi, FillLeavesOutRightAndBottomEdges)
{
    CCanvas c(10, 10);
    // Covers columns 2 to 4 and rows 3 to 6; the probes sit on the first and last filled pixels
    // and just outside them.
    fill(c.dc, {2, 3, 5, 7}, red);
    EXPECT_EQ(GetPixel(c.dc, 2, 3), red);
    EXPECT_EQ(GetPixel(c.dc, 4, 6), red);
    EXPECT_EQ(GetPixel(c.dc, 5, 3), black); // right edge
    EXPECT_EQ(GetPixel(c.dc, 2, 7), black); // bottom edge
    EXPECT_EQ(GetPixel(c.dc, 1, 3), black);
    EXPECT_EQ(GetPixel(c.dc, 2, 2), black);
}

TEST(Gdi, EmptyOrInvertedFillsNothing)
{
    CCanvas c(4, 4);
    fill(c.dc, {2, 2, 2, 4}, red);
    // Left is greater than right here, and the corners are not swapped to make a 2 x 2 square.
    fill(c.dc, {3, 3, 1, 1}, red);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(c.dc, x, y), black) << x << "," << y;
}

TEST(Gdi, LinesLeaveOutTheirEndPoint)
{
    struct Case {
        int x0, y0, x1, y1;
        POINT first, last, missing;
    };
    // The end left out depends on the direction: from 6 to 1 the last pixel drawn is column 2,
    // from 1 to 6 it is column 5.
    const Case cases[] = {
        {1, 2, 6, 2, {1, 2}, {5, 2}, {6, 2}}, // left to right
        {6, 4, 1, 4, {6, 4}, {2, 4}, {1, 4}}, // right to left
        {3, 1, 3, 7, {3, 1}, {3, 6}, {3, 7}}, // downwards
        {5, 7, 5, 1, {5, 7}, {5, 2}, {5, 1}}, // upwards
    };
    for (const Case& k : cases) {
        CCanvas c(8, 8);
        line(c.dc, k.x0, k.y0, k.x1, k.y1, blue);
        EXPECT_EQ(GetPixel(c.dc, k.first.x, k.first.y), blue);
        EXPECT_EQ(GetPixel(c.dc, k.last.x, k.last.y), blue);
        EXPECT_EQ(GetPixel(c.dc, k.missing.x, k.missing.y), black);
    }
}

TEST(Gdi, LineToMovesTheCurrentPosition)
{
    CCanvas c(8, 8);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HGDIOBJ old = SelectObject(c.dc, pen);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 4, 0);
    LineTo(c.dc, 4, 4); // starts at (4, 0), the end of the first line
    POINT previous{};
    // Gives back the old position, which is the exact end (4, 4) of the last line although that
    // pixel was not drawn.
    MoveToEx(c.dc, 0, 0, &previous);
    // The pen leaves the context before it is deleted.
    SelectObject(c.dc, old);
    DeleteObject(pen);
    // The first line leaves this pixel out as its end, so it is red only because the second line
    // starts there.
    EXPECT_EQ(GetPixel(c.dc, 4, 0), red);
    EXPECT_EQ(GetPixel(c.dc, 4, 3), red);
    EXPECT_EQ(GetPixel(c.dc, 4, 4), black);
    EXPECT_EQ(previous.x, 4);
    EXPECT_EQ(previous.y, 4);
}

TEST(Gdi, DrawingOutsideTheBitmapIsClipped)
{
    CCanvas c(5, 5);
    // Only the 2 x 2 corner from (0, 0) to (1, 1) is inside; the next fill reaches just (4, 4).
    fill(c.dc, {-10, -10, 2, 2}, red);
    fill(c.dc, {4, 4, 100, 100}, blue);
    line(c.dc, -20, 2, 50, 2, red);
    line(c.dc, 3, -20, 3, 50, blue);
    // The two lines cross at (3, 2), and the probes avoid that point so that drawing order does
    // not matter.
    EXPECT_EQ(GetPixel(c.dc, 0, 0), red);
    EXPECT_EQ(GetPixel(c.dc, 1, 1), red);
    EXPECT_EQ(GetPixel(c.dc, 4, 4), blue);
    EXPECT_EQ(GetPixel(c.dc, 0, 2), red);
    EXPECT_EQ(GetPixel(c.dc, 4, 2), red);
    EXPECT_EQ(GetPixel(c.dc, 3, 0), blue);
    // Reading off the bitmap gives a value of its own, not black, so a stray probe cannot pass as
    // an untouched pixel.
    EXPECT_EQ(GetPixel(c.dc, 5, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, -1, 0), CLR_INVALID);
}

TEST(Gdi, SelectObjectReturnsThePreviousObjectOfTheSameKind)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateCompatibleBitmap(dc, 2, 2);
    HBITMAP b = CreateCompatibleBitmap(dc, 3, 3);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBRUSH brush = CreateSolidBrush(blue);

    // A new context already holds a default bitmap, which must be kept to put back later.
    HGDIOBJ original = SelectObject(dc, a);
    EXPECT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(dc, pen) != nullptr, true);
    EXPECT_EQ(SelectObject(dc, b), static_cast<HGDIOBJ>(a)); // the pen did not displace the bitmap
    EXPECT_EQ(SelectObject(dc, brush) != nullptr, true);
    // Putting the default bitmap back frees b, so that it can be deleted below.
    EXPECT_EQ(SelectObject(dc, original), static_cast<HGDIOBJ>(b));
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);

    BITMAP info{};
    // The return value is the number of bytes written, and 0 for a dead handle, as checked at the
    // end.
    EXPECT_EQ(GetObject(b, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteDC(dc); // deselects the pen and brush
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b)); // already gone
    EXPECT_EQ(GetObject(b, sizeof(info), &info), 0);
}

TEST(Gdi, BitmapDeletedWhileSelectedGoesWhenDeselected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ original = SelectObject(dc, bitmap);
    // Reports success at once, but the bitmap lives on until the context lets go of it.
    EXPECT_TRUE(DeleteObject(bitmap));
    fill(dc, {0, 0, 1, 1}, red); // still drawable: nothing dangles
    EXPECT_EQ(GetPixel(dc, 0, 0), red);
    // This deselection ends the bitmap, so the lookup by its old handle then finds nothing.
    SelectObject(dc, original);
    BITMAP info{};
    EXPECT_EQ(GetObject(bitmap, sizeof(info), &info), 0);
    DeleteDC(dc);
}

TEST(Gdi, BitBltCopiesToAnOffsetAndClips)
{
    CCanvas src(4, 4);
    fill(src.dc, {0, 0, 4, 4}, red);
    fill(src.dc, {1, 1, 2, 2}, blue);
    CCanvas dst(6, 6);
    // Of the 4 x 4 block only columns 3 to 5 and rows 2 to 5 fit. The blue source pixel (1, 1)
    // lands on (3 + 1, 2 + 1) = (4, 3).
    EXPECT_TRUE(BitBlt(dst.dc, 3, 2, 4, 4, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 2, 2), black);
    EXPECT_EQ(GetPixel(dst.dc, 3, 2), red);
    EXPECT_EQ(GetPixel(dst.dc, 4, 3), blue);
    EXPECT_EQ(GetPixel(dst.dc, 5, 5), red);
    EXPECT_EQ(GetPixel(dst.dc, 3, 1), black);

    CCanvas part(3, 3);
    // Clipping at the left and top must move the source start by the same amount, or the red (0,
    // 0) would land here in place of blue.
    EXPECT_TRUE(BitBlt(part.dc, -1, -1, 3, 3, src.dc, 0, 0, SRCCOPY)); // source (1, 1) lands on (0, 0)
    EXPECT_EQ(GetPixel(part.dc, 0, 0), blue);
    EXPECT_EQ(GetPixel(part.dc, 1, 1), red);
    EXPECT_EQ(GetPixel(part.dc, 2, 2), black);                       // beyond the copied 3 x 3
    EXPECT_TRUE(BitBlt(part.dc, 0, 0, 3, 3, src.dc, 3, 3, SRCCOPY)); // only source (3, 3) exists
    EXPECT_EQ(GetPixel(part.dc, 0, 0), red);
    EXPECT_EQ(GetPixel(part.dc, 1, 0), red); // untouched from before
    // A raster operation other than SRCCOPY is refused, not treated as a plain copy.
    EXPECT_FALSE(BitBlt(part.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00EE0086));
}

TEST(Gdi, StockBrushAndRectangleHelpers)
{
    CCanvas c(3, 3);
    RECT rc{0, 0, 3, 3};
    FillRect(c.dc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(192, 192, 192));
    // Stock objects belong to the system: deleting one reports success and leaves it usable.
    EXPECT_TRUE(DeleteObject(GetStockObject(LTGRAY_BRUSH)));
    FillRect(c.dc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))); // still there

    RECT r;
    SetRect(&r, 345, 245, 688, 421);
    // Left and top belong to the rectangle, right and bottom do not, which matches the edges
    // FillRect leaves out.
    EXPECT_TRUE(PtInRect(&r, {345, 245}));
    EXPECT_FALSE(PtInRect(&r, {688, 300}));
    EXPECT_FALSE(PtInRect(&r, {500, 421}));
    EXPECT_FALSE(PtInRect(&r, {344, 300}));
    RECT copy;
    CopyRect(&copy, &r);
    // Moves the corner to the origin, so right and bottom become the size: 688 - 345 = 343 and 421
    // - 245 = 176.
    OffsetRect(&copy, -345, -245);
    EXPECT_EQ(copy.left, 0);
    EXPECT_EQ(copy.bottom, 176);
    // Each amount applies to both sides, so a negative one shrinks: 343 + 2 = 345 across, and 0 +
    // 3 = 3 to 176 - 3 = 173 down.
    InflateRect(&copy, 2, -3);
    EXPECT_EQ(copy.left, -2);
    EXPECT_EQ(copy.right, 345);
    EXPECT_EQ(copy.top, 3);
    EXPECT_EQ(copy.bottom, 173);
}

} // namespace
