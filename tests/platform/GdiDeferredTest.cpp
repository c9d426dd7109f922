// What the layer keeps back for speed must never show: the painter kept open between text calls,
// whole-bitmap fills written only when needed, lines drawn as spans.
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/win/Gdi.h"
#include "platform/win/internal/CWindowHandle.h"
#include "tests/platform/WindowTestSupport.h"

#include "tests/platform/GdiTestCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gditest::CCanvas;
using gditest::fill;
using gditest::line;

// Mixes text, fills, copies and lines in varying order and reads the pixels back, so that any work
// the layer postpones must come out as if done at once. Text goes through the render engine, fills
// and lines through the shared canvas helpers, and GetPixel is both the check and one of the
// operations that must see pending work. Text is judged by how many pixels differ from the
// background or how tall they stand, never by exact glyph shapes. Bitmaps are expected to start
// out black.
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF green = RGB(0, 255, 0);
// An engine colour with opaque alpha in the top byte, unlike the COLORREF values above, whose top
// byte is zero.
constexpr DWORD white = 0xFFFFFFFF;
constexpr UINT oneLine = DT_SINGLELINE | DT_LEFT | DT_TOP;

// Pixels of rc that differ from background.
int inkIn(HDC dc, RECT rc, COLORREF background)
{
    // Right and bottom are excluded, as in GDI. A point off the bitmap reads as CLR_INVALID and
    // would count as ink, so rc must lie inside it.
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += GetPixel(dc, x, y) != background ? 1 : 0;
    return n;
}

// Height of the inked rows of rc.
int inkHeight(HDC dc, RECT rc)
{
    // Counts from the first inked row to the last, gaps included: ink in rows 5 and 14 alone gives
    // 15 - 5 = 10. A top of -1 means no ink yet and ends as height 0. The background is taken to
    // be black.
    int top = -1;
    int bottom = -1;
    for (int y = rc.top; y < rc.bottom; ++y)
        if (inkIn(dc, {rc.left, y, rc.right, y + 1}, black) > 0) {
            top = top < 0 ? y : top;
            bottom = y + 1;
        }
    return top < 0 ? 0 : bottom - top;
}

// Colour and format are fixed, so that tests vary only the place, the string and the font.
void text(HDC dc, RECT rc, const wchar_t* s, CPaintManagerUI* manager = nullptr, int font = 0)
{
    CRenderEngine::DrawText(dc, manager, rc, s, white, font, oneLine);
}

TEST(GdiDeferred, TextStaysWhenFillsReadsAndTextAlternate)
{
    // Each operation touches its own part of the canvas, so work that is lost or done in the wrong
    // order shows up in one region. The upper right text lies on red and is therefore counted
    // against red.
    CCanvas c(120, 40);
    text(c.dc, {0, 0, 60, 20}, L"8888");
    EXPECT_GT(inkIn(c.dc, {0, 0, 60, 20}, black), 0); // read while the painter was open
    fill(c.dc, {60, 0, 120, 20}, red);
    text(c.dc, {60, 0, 120, 20}, L"8888");
    text(c.dc, {0, 20, 60, 40}, L"8888");
    fill(c.dc, {0, 0, 6, 20}, green); // covers part of the first text only
    EXPECT_EQ(GetPixel(c.dc, 0, 0), green);
    EXPECT_GT(inkIn(c.dc, {6, 0, 60, 20}, black), 0);
    EXPECT_GT(inkIn(c.dc, {60, 0, 120, 20}, red), 0);
    EXPECT_GT(inkIn(c.dc, {0, 20, 60, 40}, black), 0);
}

TEST(GdiDeferred, TextReachesEachBitmapSelectedInTurn)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateCompatibleBitmap(dc, 60, 20);
    HBITMAP b = CreateCompatibleBitmap(dc, 60, 20);
    HGDIOBJ original = SelectObject(dc, a);
    text(dc, {0, 0, 60, 20}, L"8888");
    // Text still pending for a has to be written to a before the switch; written later, it would
    // land in b and spoil the zero count below.
    SelectObject(dc, b);
    EXPECT_EQ(inkIn(dc, {0, 0, 60, 20}, black), 0);
    text(dc, {0, 0, 30, 20}, L"88");
    const int inkB = inkIn(dc, {0, 0, 60, 20}, black);
    SelectObject(dc, a);
    const int inkA = inkIn(dc, {0, 0, 60, 20}, black);
    // Both bitmaps are deselected before they are deleted.
    SelectObject(dc, original);
    DeleteDC(dc);
    DeleteObject(a);
    DeleteObject(b);
    EXPECT_GT(inkA, inkB); // four digits against two
    EXPECT_GT(inkB, 0);
}

TEST(GdiDeferred, OneBitmapInTwoContextsKeepsTheTextOfBoth)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 80, 20);
    HGDIOBJ old1 = SelectObject(first, bitmap);
    HGDIOBJ old2 = SelectObject(second, bitmap);
    text(first, {0, 0, 40, 20}, L"888");
    text(second, {40, 0, 80, 20}, L"888");
    // Returning to the first context after the second has drawn shows that neither writes back a
    // stale copy over the other's text.
    text(first, {0, 0, 40, 20}, L"888");
    DeleteDC(second); // ends its painter; the bitmap stays selected in first
    EXPECT_GT(inkIn(first, {0, 0, 40, 20}, black), 0);
    EXPECT_GT(inkIn(first, {40, 0, 80, 20}, black), 0);
    // With the bitmap out of its last context, DeleteObject can free it at once.
    SelectObject(first, old1);
    (void)old2;
    DeleteDC(first);
    DeleteObject(bitmap);
}

TEST(GdiDeferred, TextSurvivesDeleteDC)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 60, 20);
    SelectObject(dc, bitmap);
    text(dc, {0, 0, 60, 20}, L"8888");
    // Nothing has read the bitmap yet, so deleting the context is the last chance for its pending
    // text to be written.
    DeleteDC(dc);
    HDC reader = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(reader, bitmap);
    EXPECT_GT(inkIn(reader, {0, 0, 60, 20}, black), 0);
    SelectObject(reader, old);
    DeleteDC(reader);
    DeleteObject(bitmap);
}

TEST(GdiDeferred, WholeFillsAndCopiesKeepTheirOrder)
{
    CCanvas c(8, 6);
    CCanvas other(8, 6);
    fill(other.dc, {0, 0, 8, 6}, green);

    fill(c.dc, {-5, -5, 50, 50}, red); // whole, clipped
    EXPECT_EQ(GetPixel(c.dc, 7, 5), red);
    // A partial fill on top of a whole one needs the whole one written first, or the corner would
    // lose its green.
    fill(c.dc, {0, 0, 8, 6}, green);
    fill(c.dc, {2, 2, 4, 4}, red);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), green);
    EXPECT_EQ(GetPixel(c.dc, 3, 3), red);

    fill(c.dc, {0, 0, 8, 6}, red);
    // Copies columns 0 to 3 of 8, so the boundary lies between the two pixels checked.
    BitBlt(c.dc, 0, 0, 4, 6, other.dc, 0, 0, SRCCOPY); // half: the rest keeps the fill
    EXPECT_EQ(GetPixel(c.dc, 3, 0), green);
    EXPECT_EQ(GetPixel(c.dc, 4, 0), red);

    fill(c.dc, {0, 0, 8, 6}, red);
    BitBlt(c.dc, 0, 0, 8, 6, other.dc, 0, 0, SRCCOPY); // whole: the copy wins
    EXPECT_EQ(GetPixel(c.dc, 0, 0), green);
    EXPECT_EQ(GetPixel(c.dc, 7, 5), green);

    fill(c.dc, {0, 0, 8, 6}, red);
    // Here the pending fill belongs to the source, which has to be brought up to date before it is
    // read.
    BitBlt(other.dc, 0, 0, 8, 6, c.dc, 0, 0, SRCCOPY); // a filled source is copied filled
    EXPECT_EQ(GetPixel(other.dc, 5, 5), red);
}

TEST(GdiDeferred, WholeFillAndTextInEitherOrder)
{
    CCanvas c(60, 20);
    text(c.dc, {0, 0, 60, 20}, L"8888");
    fill(c.dc, {0, 0, 60, 20}, red); // covers the text
    EXPECT_EQ(inkIn(c.dc, {0, 0, 60, 20}, red), 0);
    text(c.dc, {0, 0, 60, 20}, L"8888"); // over the fill, not under it
    EXPECT_GT(inkIn(c.dc, {0, 0, 60, 20}, red), 0);
    // The far corner is clear of the digits and shows that drawing text leaves the background
    // alone.
    EXPECT_EQ(GetPixel(c.dc, 59, 19), red);
    // An opaque engine colour over the whole bitmap must hide earlier text just as a GDI fill
    // does.
    CRenderEngine::DrawColor(c.dc, {0, 0, 60, 20}, 0xFF00FF00);
    EXPECT_EQ(inkIn(c.dc, {0, 0, 60, 20}, green), 0);
}

TEST(GdiDeferred, DiagonalAndClippedLines)
{
    struct Case {
        int x0, y0, x1, y1;
        std::vector<POINT> set, clear;
    };
    // As with straight lines, the end point is left out. From (0, 0) to (6, 3) the line drops one
    // row for every two columns, giving (2, 1) and (4, 2) but not (6, 3). Clipping must keep the
    // slope, so a line from (-3, -3) still passes through (0, 0).
    const Case cases[] = {
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {3, 3}}, {{4, 4}, {1, 0}}},
        {4, 0, 0, 4, {{4, 0}, {2, 2}, {1, 3}}, {{0, 4}}},
        {0, 0, 6, 3, {{0, 0}, {2, 1}, {4, 2}}, {{6, 3}, {0, 1}}},
        {-3, -3, 3, 3, {{0, 0}, {2, 2}}, {{3, 3}}}, // starts outside
        {2, 2, 20, 20, {{2, 2}, {7, 7}}, {{1, 1}}}, // leaves the bitmap
        {-10, 3, -1, 3, {}, {{0, 3}}},              // wholly left of it
        {3, 9, 3, 8, {}, {{3, 7}}},                 // wholly below it
        {8, 2, -5, 2, {{7, 2}, {0, 2}}, {}},        // right to left across it
        {2, 2, 2, 2, {}, {{2, 2}}},                 // no length
    };
    for (const Case& k : cases) {
        // A new canvas for each case, so that the points meant to be clear hold nothing from an
        // earlier line.
        CCanvas c(8, 8);
        line(c.dc, k.x0, k.y0, k.x1, k.y1, red);
        for (POINT p : k.set)
            EXPECT_EQ(GetPixel(c.dc, p.x, p.y), red) << k.x0 << "," << k.y0 << " to " << p.x << "," << p.y;
        for (POINT p : k.clear)
            EXPECT_EQ(GetPixel(c.dc, p.x, p.y), black) << k.x0 << "," << k.y0 << " not " << p.x << "," << p.y;
    }
}

TEST(GdiDeferred, AFontDeclaredAgainIsUsedAtOnce)
{
    CPaintManagerUI manager;
    manager.AddFont(1, L"WenQuanYi Micro Hei", 10, false);
    CCanvas c(200, 80);
    text(c.dc, {0, 0, 200, 40}, L"8888", &manager, 1);
    const int small = inkHeight(c.dc, {0, 0, 200, 40});
    // The same id with a new size: a font object kept from the first call would draw the small
    // digits again.
    manager.AddFont(1, L"WenQuanYi Micro Hei", 30, false);
    text(c.dc, {0, 40, 200, 80}, L"8888", &manager, 1);
    const int large = inkHeight(c.dc, {0, 40, 200, 80});
    EXPECT_GT(small, 0);
    // Sizes 10 and 30 should differ about threefold; asking for more than double leaves room for
    // rounding of glyph heights.
    EXPECT_GT(large, 2 * small);
}

TEST(GdiDeferred, ContextOfAWindowDestroyedWhilePaintingDrawsNowhere)
{
    auto* w = new CRecordingWindow(0, 40, 40, 30, 20, WS_POPUP);
    bool drawn = false;
    w->handler = [&](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        // Only the first paint is handled here; returning false leaves other messages to their
        // usual handling.
        if (msg != WM_PAINT || drawn)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w->hwnd, &ps);
        text(dc, {0, 0, 30, 20}, L"88");
        // Kept apart from the window object because EndPaint still needs the handle after the
        // window is destroyed.
        HWND hwnd = w->hwnd;
        DestroyWindow(hwnd);
        // No pixels can be checked any more; these calls pass if they return without touching the
        // lost buffer.
        text(dc, {0, 0, 30, 20}, L"88"); // the back buffer is gone
        fill(dc, {0, 0, 30, 20}, red);
        EndPaint(hwnd, &ps);
        drawn = true;
        result = 0;
        return true;
    };
    ShowWindow(w->hwnd, SW_SHOW);
    // Makes the paint happen now, so the flag is set before it is checked.
    UpdateWindow(w->hwnd);
    EXPECT_TRUE(drawn);
    delete w;
}

} // namespace
