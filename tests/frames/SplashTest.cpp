// The splash window and the banner the program carries as bitmap 129.
#include "frames/CSplash.h"
#include "resources/ProgramBitmaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// The banner's outside colour, read back with GetPixel and handed to SetKeyColour, so the picture
// and the window are checked against one value.
constexpr COLORREF kKey = RGB(128, 128, 128);

// Each call loads the bitmap anew and the caller must see to its end: the first test deletes it
// itself, the others give it to CSplash through AttachBitmap.
HBITMAP banner()
{
    // Registration comes before the load, which looks bitmap 129 up by its number.
    registerProgramBitmaps();
    return LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(129));
}

bool layered(HWND hwnd)
{
    // GetWindowLong returns a signed LONG, so it is cast before being masked with the unsigned
    // style bit.
    return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_LAYERED) != 0;
}
} // namespace

TEST(Splash, EmbeddedBannerIs460By160In24BitsWithAKeyColouredOutside)
{
    HBITMAP bitmap = banner();
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 460);
    EXPECT_EQ(info.bmHeight, 160);
    EXPECT_EQ(info.bmBitsPixel, 24);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // The last pixel is one less than the size, hence 459 and 159. The point 2,2 checks that the
    // key colour covers more than the outermost pixel of a corner.
    for (POINT corner : {POINT{0, 0}, POINT{459, 0}, POINT{0, 159}, POINT{459, 159}, POINT{2, 2}}) {
        EXPECT_EQ(GetPixel(dc, corner.x, corner.y), kKey) << corner.x << "," << corner.y;
    }
    // Counts over x 20 to 439 and y 20 to 139, a margin of 20 pixels on each side, so a bad
    // picture gives one failure with a total and not thousands.
    int keyInside = 0;
    for (int y = 20; y < 140; ++y) {
        for (int x = 20; x < 440; ++x) {
            keyInside += GetPixel(dc, x, y) == kKey;
        }
    }
    EXPECT_EQ(keyInside, 0) << "inside the banner no pixel may be see-through";
    EXPECT_NE(GetPixel(dc, 230, 0), kKey) << "the banner reaches the top edge between its corners";
    // The bitmap has to leave the DC before it is deleted, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(Splash, OpensCentredAsATopmostToolWindowOfTheBitmapsSize)
{
    CSplash splash;
    ASSERT_TRUE(splash.AttachBitmap(banner()));
    EXPECT_EQ(splash.Width(), 460);
    EXPECT_EQ(splash.Height(), 160);
    EXPECT_TRUE(splash.SetKeyColour(kKey));
    HWND hwnd = splash.Open();
    ASSERT_NE(hwnd, nullptr);
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    // The division drops a half pixel: a full-screen width of 1920 puts the left edge at (1920 -
    // 460) / 2 = 730.
    EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXFULLSCREEN) - 460) / 2);
    EXPECT_EQ(rc.top, (GetSystemMetrics(SM_CYFULLSCREEN) - 160) / 2);
    EXPECT_EQ(rc.right - rc.left, 460);
    EXPECT_EQ(rc.bottom - rc.top, 160);
    const DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
    EXPECT_EQ(ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_TRUE(layered(hwnd)) << "the key colour set before Open applies when it opens";
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_POPUP, WS_POPUP);
}

TEST(Splash, DismissReportsWhetherAWindowWasClosed)
{
    CSplash splash;
    splash.AttachBitmap(banner());
    // Nothing has been opened yet, and an attached bitmap alone does not count as a window.
    EXPECT_EQ(splash.Dismiss(), 0);
    HWND hwnd = splash.Open();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(splash.Dismiss(), 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(splash.GetHWND(), nullptr);
    EXPECT_EQ(splash.Dismiss(), 0);
}

TEST(Splash, OpenWhileOpenReplacesTheWindow)
{
    CSplash splash;
    splash.AttachBitmap(banner());
    HWND first = splash.Open();
    ASSERT_NE(first, nullptr);
    MoveWindow(first, 5, 5, 460, 160, FALSE); // marks the first window
    HWND second = splash.Open();
    ASSERT_NE(second, nullptr);
    if (second != first) { // the platform may hand out a freed handle again
        EXPECT_FALSE(IsWindow(first));
    }
    RECT rc{};
    GetWindowRect(second, &rc);
    EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXFULLSCREEN) - 460) / 2) << "a new window, centred again";
    EXPECT_EQ(splash.Dismiss(), 1);
    EXPECT_EQ(splash.Dismiss(), 0) << "only one window was left to close";
}

TEST(Splash, KeyColourZeroLeavesTheWindowOpaque)
{
    CSplash splash;
    splash.AttachBitmap(banner());
    // Zero is also RGB(0, 0, 0), so black cannot serve as a key colour: it means that there is
    // none.
    splash.SetKeyColour(0);
    HWND hwnd = splash.Open();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(layered(hwnd));
    splash.SetKeyColour(kKey); // takes effect on the open window at once
    EXPECT_TRUE(layered(hwnd));
}

TEST(Splash, NullOrUnreadableBitmapsLeaveNoPicture)
{
    CSplash splash;
    EXPECT_TRUE(splash.AttachBitmap(banner()));
    EXPECT_TRUE(splash.AttachBitmap(nullptr)); // deletes the one held
    EXPECT_EQ(splash.Width(), 0);
    EXPECT_EQ(splash.Height(), 0);
    // A real GDI handle of the wrong kind. It must be refused with false, whereas null is accepted
    // as "no picture" and returns true.
    HBRUSH notABitmap = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_FALSE(splash.AttachBitmap(reinterpret_cast<HBITMAP>(notABitmap)));
    EXPECT_EQ(splash.Width(), 0);
    HWND hwnd = splash.Open(); // opens with no size and nothing to paint
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(splash.Dismiss(), 1);
}

// The wait ends when the work's thread says it is done, whether the splash has a window or not,
// and also when the work was done before the wait began; the window goes with it.
TEST(Splash, AWaitEndsWhenTheWorkWakesIt)
{
    for (const bool withWindow : {true, false}) {
        for (const bool doneBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << (withWindow ? "with" : "without") << " a window, "
                                            << (doneBefore ? "done before the wait" : "done during it"));
            CSplash splash;
            splash.AttachBitmap(banner());
            HWND hwnd = withWindow ? splash.Open() : nullptr;
            ASSERT_EQ(hwnd != nullptr, withWindow);
            std::atomic<bool> done{doneBefore};
            std::atomic<int> asked{0};
            std::thread work([&] {
                if (!doneBefore) {
                    while (asked.load() == 0) // the wait has begun
                        std::this_thread::yield();
                    done = true;
                }
                splash.Wake();
            });
            EXPECT_TRUE(splash.WaitWhileShown([&] {
                ++asked;
                return done.load();
            }));
            work.join();
            EXPECT_TRUE(done.load());
            EXPECT_EQ(splash.GetHWND(), nullptr);
            if (hwnd) {
                EXPECT_FALSE(IsWindow(hwnd));
            }
        }
    }
}
