// Window shapes: a rounded region and a layered window's colour key become the widget's mask.
#include "platform/win/Gdi.h"
#include "platform/win/Module.h"
#include "platform/win/internal/CWindowHandle.h"
#include "tests/platform/WindowTestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using SetLayeredProc = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

// Gives a 40 x 30 window the rounded region and then probes the host widget's mask point by point,
// on both sides of each edge.
TEST(Shapes, RoundedRegionBecomesTheMask)
{
    CRecordingWindow w(0, 10, 10, 40, 30);
    // As the windows do on WM_SIZE: the window rectangle one pixel larger, corner ellipse 10 x 10.
    ASSERT_EQ(SetWindowRgn(w.hwnd, CreateRoundRectRgn(0, 0, 41, 31, 10, 10), TRUE), 1);
    const QRegion mask = win::hostWidget(w.hwnd)->mask();
    struct Case {
        int x, y;
        bool inside;
    };
    // The corner ellipse of 10 x 10 has a radius of 5, so the curve meets the top edge near x = 5
    // and the left edge near y = 5, where the points are inside again. The region ends before x =
    // 41 and y = 31.
    const Case cases[] = {
        {20, 15, true}, {0, 15, true},  {40, 15, true},  {20, 0, true},   {20, 30, true}, // edge midpoints
        {0, 0, false},  {40, 0, false}, {0, 30, false},  {40, 30, false},                 // corners
        {5, 0, true},   {0, 5, true},   {41, 15, false}, {20, 31, false}, // right and bottom edges excluded
    };
    for (const Case& k : cases)
        EXPECT_EQ(mask.contains(QPoint(k.x, k.y)), k.inside) << k.x << "," << k.y;
}

TEST(Shapes, RegionLeavesOutRightAndBottomEdges)
{
    CRecordingWindow w(0, 10, 10, 20, 20);
    // An ellipse of 0 x 0 leaves square corners. The region covers x from 2 to 7 and y from 3 to
    // 8, so its very first and last pixels can be tested.
    SetWindowRgn(w.hwnd, CreateRoundRectRgn(2, 3, 8, 9, 0, 0), TRUE);
    const QRegion mask = win::hostWidget(w.hwnd)->mask();
    EXPECT_TRUE(mask.contains(QPoint(2, 3)));
    EXPECT_TRUE(mask.contains(QPoint(7, 8)));
    EXPECT_FALSE(mask.contains(QPoint(8, 8)));
    EXPECT_FALSE(mask.contains(QPoint(7, 9)));
    SetWindowRgn(w.hwnd, nullptr, TRUE);
    EXPECT_TRUE(win::hostWidget(w.hwnd)->mask().isEmpty()); // no region: the whole window
}

// A splash-like window: the left half painted in the key colour, the right half not.
void paintHalves(CRecordingWindow& w, COLORREF left, COLORREF right)
{
    // The handler keeps a reference to the window and copies of the colours, so the window has to
    // outlive it. Only WM_PAINT is reported as handled.
    w.handler = [&w, left, right](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w.hwnd, &ps);
        HBRUSH a = CreateSolidBrush(left);
        HBRUSH b = CreateSolidBrush(right);
        // The halves meet at x = 10 without overlap, since FillRect leaves out the right edge: the
        // left one ends at pixel 9.
        RECT l{0, 0, 10, 10};
        RECT r{10, 0, 20, 10};
        FillRect(dc, &l, a);
        FillRect(dc, &r, b);
        DeleteObject(a);
        DeleteObject(b);
        EndPaint(w.hwnd, &ps);
        result = 0;
        return true;
    };
}

// Sets the key on a window that becomes layered after its creation, paints it, and expects a mask
// without the left half.
TEST(Shapes, ColourKeyMasksOutExactlyTheKeyPixels)
{
    // Looked up by name as a program would do it at run time, which also covers the lookup itself;
    // an unknown function or module has to give null.
    auto setLayered = reinterpret_cast<SetLayeredProc>(
        GetProcAddress(GetModuleHandle(L"USER32.DLL"), "SetLayeredWindowAttributes"));
    ASSERT_NE(setLayered, nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandle(L"USER32.DLL"), "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetModuleHandle(L"KERNEL32.DLL"), nullptr);

    CRecordingWindow w(0, 10, 10, 20, 10, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    // The right half differs from the key by a single step of blue, so a match with any tolerance
    // would fail the test.
    paintHalves(w, RGB(128, 128, 128), RGB(128, 128, 129));
    SetWindowLong(w.hwnd, GWL_EXSTYLE, GetWindowLong(w.hwnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_LAYERED));
    ASSERT_TRUE(setLayered(w.hwnd, RGB(128, 128, 128), 0, LWA_COLORKEY));
    ShowWindow(w.hwnd, SW_SHOW);
    // The mask depends on the painted pixels, so the paint has to happen before the mask is read.
    UpdateWindow(w.hwnd);
    const QRegion mask = win::hostWidget(w.hwnd)->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(9, 9)));
    EXPECT_TRUE(mask.contains(QPoint(10, 0))); // one step off the key colour stays
    EXPECT_TRUE(mask.contains(QPoint(19, 9)));
}

// With no pixel in the key colour, nothing may be cut out of the window.
TEST(Shapes, NoKeyColourInThePictureShowsTheFullRectangle)
{
    CRecordingWindow w(0, 10, 10, 20, 10, WS_POPUP, WS_EX_LAYERED);
    paintHalves(w, RGB(10, 20, 30), RGB(200, 0, 0));
    ASSERT_TRUE(SetLayeredWindowAttributes(w.hwnd, RGB(128, 128, 128), 0, LWA_COLORKEY));
    ShowWindow(w.hwnd, SW_SHOW);
    UpdateWindow(w.hwnd);
    // Here the mask is the explicit 20 x 10 rectangle, unlike the empty mask after a region is
    // removed.
    EXPECT_EQ(win::hostWidget(w.hwnd)->mask(), QRegion(0, 0, 20, 10));
}

// The call has to report failure both for a window without WS_EX_LAYERED and for a null handle.
TEST(Shapes, ColourKeyNeedsALayeredWindow)
{
    CRecordingWindow w(0, 10, 10, 20, 10, WS_POPUP, 0);
    EXPECT_FALSE(SetLayeredWindowAttributes(w.hwnd, RGB(128, 128, 128), 0, LWA_COLORKEY));
    EXPECT_FALSE(SetLayeredWindowAttributes(nullptr, RGB(128, 128, 128), 0, LWA_COLORKEY));
}

// Loads bitmaps by number from both sources, the embedded resources and those registered at run
// time, and checks size, depth and pixels.
TEST(Module, BitmapResourcesByNumber)
{
    // Embedded by this test executable as the Qt resource :/bitmaps/7.bmp, 3 x 2, 24 bits.
    HBITMAP bitmap = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(7));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_GT(GetObject(bitmap, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 24);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The file stores its rows bottom-up, yet y = 0 has to be the top row once the bitmap is
    // loaded.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0)); // top row
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 255)); // bottom row
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(129)), nullptr); // not in this executable

    // Starts with the BMP signature but ends after four bytes, so loading has to fail although the
    // number is registered.
    static const unsigned char notAPicture[] = {'B', 'M', 0, 0};
    registerBitmapResource(130, notAPicture, sizeof(notAPicture));
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(130)), nullptr);
}

TEST(Module, OwnPathAndCom)
{
    wchar_t path[520];
    // When the path fits, the result is its length without the terminator, which is what the
    // string below is built from.
    const DWORD n = GetModuleFileName(nullptr, path, 520);
    ASSERT_GT(n, 0u);
    const std::wstring self(path, n);
    EXPECT_EQ(self.substr(self.find_last_of(L'/') + 1), L"quorvel_platform_tests");
    wchar_t tiny[4];
    // A path that doesn't fit returns the full buffer size, here three characters and the
    // terminator.
    EXPECT_EQ(GetModuleFileName(nullptr, tiny, 4), 4u); // cut, and still terminated
    EXPECT_EQ(tiny[3], L'\0');
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

} // namespace
