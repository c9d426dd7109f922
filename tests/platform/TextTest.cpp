// Text through the render engine: ink inside the rectangle, in its colour, none outside.
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/win/Gdi.h"

#include "tests/platform/GdiTestCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gditest::CCanvas;

// Bounding box of the pixels that are not black; left > right when there are none.
RECT inkBox(HDC dc, int w, int h)
{
    RECT box{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GetPixel(dc, x, y) != 0) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

bool inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST(Text, EachAlignmentInksInsideItsRectangleOnly)
{
    struct Case {
        UINT format;
        const char* name;
    };
    const Case cases[] = {
        {0x20, "single line, left, top"},
        {0x21, "centre"},
        {0x22, "right"},
        {0x25, "centre, vertical centre"},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, "bottom right"},
    };
    CPaintManagerUI manager;
    manager.AddFont(2, L"WenQuanYi Micro Hei", 12, false);
    const RECT rc{20, 10, 120, 40};
    for (const Case& k : cases) {
        CCanvas c(140, 50);
        CRenderEngine::DrawTextW(c.dc, &manager, rc, L"2025001", 0x00FFFFFF, 2, k.format);
        const RECT ink = inkBox(c.dc, 140, 50);
        ASSERT_LT(ink.left, ink.right) << k.name << ": no ink";
        EXPECT_TRUE(inside(ink, rc)) << k.name;
        const int left = ink.left - rc.left;
        const int right = rc.right - ink.right;
        if (k.format & DT_CENTER)
            EXPECT_LE(std::abs(left - right), 3) << k.name;
        else if (k.format & DT_RIGHT)
            EXPECT_LT(right, left) << k.name;
        else
            EXPECT_LT(left, right) << k.name;
        const int top = ink.top - rc.top;
        const int bottom = rc.bottom - ink.bottom;
        if (k.format & DT_VCENTER)
            EXPECT_LE(std::abs(top - bottom), 4) << k.name;
        else if (k.format & DT_BOTTOM)
            EXPECT_LT(bottom, top) << k.name;
        else
            EXPECT_LT(top, bottom) << k.name;
    }
}

TEST(Text, ClippedToItsRectangleAndDrawnInItsColourOverTheBackground)
{
    CCanvas c(60, 30);
    RECT all{0, 0, 60, 30};
    HBRUSH grey = CreateSolidBrush(RGB(64, 64, 64));
    FillRect(c.dc, &all, grey);
    DeleteObject(grey);
    const RECT rc{5, 5, 25, 20}; // far too narrow for the text
    CRenderEngine::DrawText(c.dc, nullptr, rc, L"WWWWWWWWWWWWWWWW", 0xFFFF5050, -1, DT_SINGLELINE);
    bool red = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const COLORREF p = GetPixel(c.dc, x, y);
            if (!PtInRect(&rc, {x, y}))
                ASSERT_EQ(p, RGB(64, 64, 64)) << x << "," << y;
            else if (p == RGB(255, 80, 80))
                red = true;
        }
    EXPECT_TRUE(red);
    EXPECT_EQ(GetPixel(c.dc, 5, 19), RGB(64, 64, 64)); // the background stays where there is no ink
}

TEST(Text, ChineseTextRenders)
{
    CPaintManagerUI manager;
    manager.AddFont(0, L"WenQuanYi Micro Hei", 14, true);
    CCanvas c(100, 30);
    CRenderEngine::DrawText(c.dc, &manager, {0, 0, 100, 30}, L"常见问答", 0xFFFFFFFF, 0, 0x25);
    const RECT ink = inkBox(c.dc, 100, 30);
    EXPECT_LT(ink.left, ink.right);
    EXPECT_GT(ink.right - ink.left, 30); // four wide characters, not one missing-glyph box
}

TEST(Text, LineBreaksStartNewLinesAndCrLfCountsOnce)
{
    CPaintManagerUI manager;
    manager.AddFont(0, L"WenQuanYi Micro Hei", 12, false);
    auto height = [&](LPCTSTR text) {
        CCanvas c(200, 120);
        CRenderEngine::DrawText(c.dc, &manager, {0, 0, 200, 120}, text, 0xFFFFFFFF, 0, DT_WORDBREAK);
        const RECT ink = inkBox(c.dc, 200, 120);
        return ink.bottom - ink.top;
    };
    const int one = height(L"XX");
    const int crlf = height(L"XX\r\nXX");
    const int lf = height(L"XX\nXX");
    EXPECT_GT(crlf, one + 5);
    EXPECT_EQ(crlf, lf);
    EXPECT_GT(height(L"XX\r\n\r\nXX"), crlf + 5); // an empty line between
    // Word wrap: a long line in a narrow rectangle takes several lines.
    CCanvas c(60, 120);
    CRenderEngine::DrawText(c.dc, &manager, {0, 0, 60, 120}, L"aa bb cc dd ee ff gg", 0xFFFFFFFF, 0,
                            DT_WORDBREAK);
    const RECT ink = inkBox(c.dc, 60, 120);
    EXPECT_GT(ink.bottom - ink.top, 2 * one);
}

TEST(Text, FrameLiesInsideTheRectangle)
{
    CCanvas c(10, 10);
    CRenderEngine::DrawRect(c.dc, {2, 2, 8, 7}, 1, 0xFF606060);
    const COLORREF frame = RGB(96, 96, 96);
    EXPECT_EQ(GetPixel(c.dc, 2, 2), frame);
    EXPECT_EQ(GetPixel(c.dc, 7, 2), frame);
    EXPECT_EQ(GetPixel(c.dc, 7, 6), frame);
    EXPECT_EQ(GetPixel(c.dc, 2, 6), frame);
    EXPECT_EQ(GetPixel(c.dc, 3, 3), 0u); // hollow
    EXPECT_EQ(GetPixel(c.dc, 8, 2), 0u); // right edge excluded
    EXPECT_EQ(GetPixel(c.dc, 2, 7), 0u); // bottom edge excluded
    EXPECT_EQ(GetPixel(c.dc, 1, 2), 0u);
}

// The pixels of a text drawn on a grey ground, as one byte string.
std::vector<COLORREF> pixelsOf(CPaintManagerUI& manager, const RECT& rc, const wchar_t* text, UINT format,
                               int w, int h)
{
    CCanvas c(w, h);
    gditest::fill(c.dc, {0, 0, w, h}, RGB(40, 44, 52));
    CRenderEngine::DrawTextW(c.dc, &manager, rc, text, 0xFFC0C0C0, 2, format);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(GetPixel(c.dc, x, y));
    return pixels;
}

// Kept layouts and fresh ones give the same pixels: every alignment, odd and even widths (the
// centre falls on half pixels), a text wider or taller than its rectangle, trailing spaces,
// Chinese and digits mixed, and texts the cache leaves to the fresh path (a tab, right-to-left
// script, a line break in a multi-line format).
TEST(Text, KeptLayoutsDrawTheSamePixelsAsFreshOnes)
{
    struct Case {
        RECT rc;
        const wchar_t* text;
        UINT format;
    };
    const Case cases[] = {
        {{3, 2, 64, 18}, L"2025001", 0x21},
        {{3, 2, 63, 18}, L"2025001", 0x21},
        {{0, 0, 80, 16}, L"距开奖 02天 03:04:05", 0x20},
        {{0, 0, 90, 16}, L"奖池 123,456,789 元", 0x22},
        {{10, 5, 66, 21}, L"14022 - 07", 0x25},
        {{10, 5, 67, 20}, L"14022 - 07", 0x25},
        {{2, 1, 30, 12}, L"WWWWWWWWWWWW", 0x21},
        {{0, 3, 70, 30}, L"期号 ", 0x22},
        {{0, 0, 70, 30}, L"中 3+1", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT},
        {{0, 0, 70, 30}, L"a\tb", 0x21},
        {{0, 0, 70, 30}, L"\u05e9\u05dc\u05d5\u05dd 1", 0x22},
        {{0, 0, 70, 30}, L"&01", 0x20},
        {{0, 0, 70, 30}, L"ab\ncd", DT_WORDBREAK},
    };
    CPaintManagerUI manager;
    manager.AddFont(2, L"WenQuanYi Micro Hei", 12, false);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "format " << k.format << " width " << k.rc.right - k.rc.left);
        CRenderEngine::SetTextCacheEnabled(false);
        const std::vector<COLORREF> fresh = pixelsOf(manager, k.rc, k.text, k.format, 96, 32);
        CRenderEngine::SetTextCacheEnabled(true);
        EXPECT_EQ(pixelsOf(manager, k.rc, k.text, k.format, 96, 32), fresh) << "first draw";
        EXPECT_EQ(pixelsOf(manager, k.rc, k.text, k.format, 96, 32), fresh) << "from the kept layout";
    }
}

// One text is kept once however often it is drawn; a stream of distinct texts (the countdown
// changes every second) keeps the cache at its bound; a change of a layout font empties it.
TEST(Text, KeptLayoutsStayBoundedAndGoWhenAFontChanges)
{
    CPaintManagerUI manager;
    manager.AddFont(2, L"WenQuanYi Micro Hei", 12, false);
    CRenderEngine::SetTextCacheEnabled(true);
    EXPECT_EQ(CRenderEngine::TextCacheSize(), 0u) << "the new font dropped what was kept";
    CCanvas c(120, 20);
    for (int i = 0; i < 3; ++i)
        CRenderEngine::DrawTextW(c.dc, &manager, {0, 0, 120, 20}, L"2025001", 0xFFFFFFFF, 2, 0x21);
    EXPECT_EQ(CRenderEngine::TextCacheSize(), 1u);
    CRenderEngine::DrawTextW(c.dc, &manager, {0, 0, 120, 20}, L"2025001", 0xFFFFFFFF, 2, 0x22);
    EXPECT_EQ(CRenderEngine::TextCacheSize(), 2u) << "another format is another entry";

    std::size_t most = 0;
    for (int second = 0; second < 3000; ++second) {
        const std::wstring text =
            L"距开奖 00:" + std::to_wstring(second / 60) + L":" + std::to_wstring(second % 60);
        CRenderEngine::DrawTextW(c.dc, &manager, {0, 0, 120, 20}, text.c_str(), 0xFFFFFFFF, 2, 0x20);
        most = std::max(most, CRenderEngine::TextCacheSize());
    }
    EXPECT_GT(most, 400u);
    EXPECT_LE(most, 512u);

    manager.AddFont(3, L"WenQuanYi Micro Hei", 14, true);
    EXPECT_EQ(CRenderEngine::TextCacheSize(), 0u);
}

} // namespace
