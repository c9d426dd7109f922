// The statistics window: opened from the main window's button, its three windows of draws, its
// ways of closing, the main window's clock while it is open, and a picture with the real history.
#include "WindowTestSupport.h"

#include "frames/CLottoFrameWnd.h"
#include "frames/CStatsFrameWnd.h"
#include "frames/ModalWatch.h"
#include "stats/CStatsUI.h"
#include "tests/canvas/PngFile.h"
#include "tests/predict/DrawHistory.h"

#include <functional>

using namespace frames_test;

namespace {

// Opens the statistics window from a real main window and checks its labels, options, painted
// pixels and exit codes, and what its closing leaves of the main window. ClickStats puts in a
// watcher that runs a test's callback on the new window just before its modal loop; the callback
// must arrange for the window to close, or the click would not return. CWindowPicture paints the
// control tree into a bitmap for pixel checks, and CCloser ends a modal loop from a timer. The
// tests fill the global AppState before they open the windows, and the fixture resets it before
// and after each test.
struct CRgb {
    int r, g, b;
    friend bool operator==(const CRgb&, const CRgb&) = default;
};

// The window's whole tree painted into a bitmap of its layout's size, as WM_PAINT would.
class CWindowPicture {
public:
    // Lays the root out at the layout's initial size before painting, so a pixel's coordinates in
    // the bitmap match what GetPos gives for the controls. SetPos acts on the live tree, so the
    // controls keep these positions after the picture is taken.
    explicit CWindowPicture(CPaintManagerUI& manager) : size(manager.GetInitSize())
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, size.cx, size.cy);
        SelectObject(dc, bitmap);
        const RECT all{0, 0, size.cx, size.cy};
        manager.GetRoot()->SetPos(all);
        manager.GetRoot()->DoPaint(dc, all);
    }
    ~CWindowPicture()
    {
        // The context goes first, because a bitmap cannot be deleted while it is still selected
        // into one.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // A copy would hold the same two handles and release them a second time.
    CWindowPicture(const CWindowPicture&) = delete;
    CWindowPicture& operator=(const CWindowPicture&) = delete;

    CRgb Pixel(int x, int y) const
    {
        const COLORREF c = GetPixel(dc, x, y);
        return {GetRValue(c), GetGValue(c), GetBValue(c)};
    }
    bool Write(const std::string& path) const
    {
        // Three bytes a pixel, row by row from the top: in a picture 2 pixels wide, pixel (1, 0)
        // fills bytes 3 to 5 and pixel (0, 1) bytes 6 to 8.
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const CRgb p = Pixel(x, y);
                rgb.insert(rgb.end(), {std::uint8_t(p.r), std::uint8_t(p.g), std::uint8_t(p.b)});
            }
        return pngFile::write(path, size.cx, size.cy, rgb);
    }
    SIZE size;

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

// A hidden window that checks `done` every 20 ms and, once it holds or after `limitMs`, closes
// `target`: a modal loop that should end ends, without hanging the test when it does not.
class CCloser : public CWindowWnd {
public:
    // The timer belongs to this window, so it needs the handle from Create and ticks in whichever
    // message loop is running, a modal one included. What `isDone` captures by reference must
    // outlive the closer.
    CCloser(std::function<bool()> isDone, HWND window, UINT limit)
        : done(std::move(isDone)), target(window), limitMs(limit)
    {
        Create(nullptr, L"closer", WS_POPUP, 0, 0, 0, 1, 1);
        SetTimer(m_hWnd, 1, 20, nullptr);
    }
    ~CCloser() override
    {
        if (m_hWnd)
            DestroyWindow(m_hWnd);
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"QuorvelTestCloser"; }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_TIMER) {
            // Counts nominal ticks, not measured time: a limit of 20000 is reached after 1000
            // timer messages, however late they come.
            waited += 20;
            if (done() || waited >= limitMs) {
                // Stops the timer so that only one Escape is posted. Posting, not sending, lets
                // this handler return before the target starts to close.
                KillTimer(m_hWnd, 1);
                ::PostMessage(target, WM_KEYDOWN, VK_ESCAPE, 0);
            }
            return 0;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

private:
    std::function<bool()> done;
    HWND target;
    UINT limitMs;
    UINT waited = 0;
};

class StatsWindow : public ::testing::Test {
protected:
    // The archive is chosen before a window is created, since the windows load their layouts from
    // it.
    void SetUp() override
    {
        resetAppState();
        CPaintManagerUI::SetResourceZip(programResources().c_str());
    }
    void TearDown() override
    {
        // The watcher may still refer to a test's local variables when an assertion left
        // ClickStats early, so it is dropped before more messages run.
        setModalWindowWatcher({});
        if (main && IsWindow(main)) {
            DestroyWindow(main);
            // Lets the messages that the destruction leaves behind be handled here and not in the
            // next test's loop; the guard ends this after two seconds at the latest.
            runLoopAtMost(2000);
        }
        resetAppState();
        // Ticks left from one test would let the clock test reach its five too early.
        tickCount = 0;
    }

    void OpenMain()
    {
        frame = new CLottoFrameWnd;
        main = frame->Create(nullptr, L"Quorvel 14", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 460, 644);
        ASSERT_NE(main, nullptr);
    }

    // Clicks "统计" and runs `inside` on the statistics window before its modal loop.
    void ClickStats(const std::function<void(CStatsFrameWnd&, CPaintManagerUI&)>& inside)
    {
        // The watcher holds `inside` by reference, so it is taken out again as soon as the click
        // returns.
        setModalWindowWatcher([&](CWindowWnd& window, CPaintManagerUI& manager) {
            inside(static_cast<CStatsFrameWnd&>(window), manager);
        });
        // The click runs the whole modal loop, so it returns only once the statistics window has
        // closed; checks placed after ClickStats see the state after closing.
        ASSERT_TRUE(notifyFrom(*frame, frame->PaintManager(), L"statsbtn"));
        setModalWindowWatcher({});
    }

    CLottoFrameWnd* frame = nullptr;
    HWND main = nullptr;
};

// A control that is not an option gives a null interface and counts as not selected. The name must
// exist in the layout, because the found control is used unchecked.
bool selected(CPaintManagerUI& manager, const wchar_t* name)
{
    auto* option = static_cast<COptionUI*>(manager.FindControl(name)->GetInterface(L"Option"));
    return option && option->IsSelected();
}

TEST_F(StatsWindow, TheButtonBesideHelpOpensItModalOverTheMainWindow)
{
    AppState.draws = generatedDrawHistory(80, 7);
    OpenMain();
    CControlUI* help = frame->PaintManager().FindControl(L"registbtn");
    CControlUI* button = frame->PaintManager().FindControl(L"statsbtn");
    CControlUI* notice = frame->PaintManager().FindControl(L"advinfobtn");
    ASSERT_TRUE(help && button && notice);
    EXPECT_EQ(button->GetText().Str(), L"统计");
    EXPECT_GT(button->GetPos().left, help->GetPos().right) << "beside 帮助";
    EXPECT_GT(notice->GetPos().left, button->GetPos().right) << "the notice line keeps the rest";

    bool seen = false;
    ClickStats([&](CStatsFrameWnd& window, CPaintManagerUI& manager) {
        seen = true;
        HWND hwnd = window.GetHWND();
        EXPECT_EQ(GetParent(hwnd), main);
        // WS_CAPTION is made of two bits, the border and the dialog frame; a zero result means
        // that neither is set.
        EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(WS_CAPTION), 0) << "frameless";
        ASSERT_NE(window.Statistics(), nullptr);
        // 80 draws are loaded, so 50 is the window's own starting choice and not a limit set by
        // the data.
        EXPECT_EQ(window.Statistics()->DrawWindow(), 50);
        EXPECT_TRUE(selected(manager, L"opt50"));
        EXPECT_FALSE(selected(manager, L"opt30"));
        EXPECT_EQ(manager.FindControl(L"usedlbl")->GetText().Str(), L"按最近 50 期统计");
        EXPECT_EQ(manager.FindControl(L"titlelbl")->GetText().Str(), L"号码统计");
        // The close comes before the modal loop starts, and the loop must still notice it, or
        // ClickStats would hang.
        ASSERT_TRUE(notifyFrom(window, manager, L"closebtn"));
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(IsWindowEnabled(main));
    // 55 is the guard's own code: it comes back only if no other quit message ended the loop
    // within 300 ms.
    EXPECT_EQ(runLoopAtMost(300, 55), 55) << "closing it never ends the program";
}

TEST_F(StatsWindow, OptionButtonsChooseTheWindowAndRepaint)
{
    AppState.draws = generatedDrawHistory(80, 11); // fewer than 100
    OpenMain();
    ClickStats([&](CStatsFrameWnd& window, CPaintManagerUI& manager) {
        CStatsUI* stats = window.Statistics();
        ASSERT_NE(stats, nullptr);
        // `used` is the smaller of the chosen window and the loaded draws: with 80 loaded, 30 uses
        // 30 but 100 uses 80, and the label then says so.
        struct CChoice {
            const wchar_t* option;
            int window;
            int used;
            const wchar_t* text;
        };
        const CChoice choices[] = {
            {L"opt30", 30, 30, L"按最近 30 期统计"},
            {L"opt100", 100, 80, L"只载入了 80 期，按这 80 期统计"},
            {L"opt100", 100, 80, L"只载入了 80 期，按这 80 期统计"}, // a second click keeps it chosen
            {L"opt50", 50, 50, L"按最近 50 期统计"},
        };
        for (const CChoice& c : choices) {
            SCOPED_TRACE(c.window);
            ASSERT_TRUE(notifyFrom(window, manager, c.option));
            EXPECT_EQ(stats->DrawWindow(), c.window);
            EXPECT_EQ(stats->Figures().drawsUsed, c.used);
            EXPECT_EQ(manager.FindControl(L"usedlbl")->GetText().Str(), c.text);
            // Checks all three options after each click, so choosing one must also release the one
            // chosen before.
            for (const wchar_t* name : {L"opt30", L"opt50", L"opt100"})
                EXPECT_EQ(selected(manager, name), std::wstring(name) == c.option) << name;
        }
        // The picture follows: red bars grow with the window.
        ASSERT_TRUE(notifyFrom(window, manager, L"opt30"));
        // The constructor paints at once, so each picture keeps the state of the click before it
        // and both can be compared later.
        const CWindowPicture at30(manager);
        ASSERT_TRUE(notifyFrom(window, manager, L"opt100"));
        const CWindowPicture at100(manager);
        const RECT area = manager.FindControl(L"statsarea")->GetPos();
        int changed = 0;
        // Compares the top 184 rows, down to the row where the picture test looks for the feet of
        // the red bars, and samples every third column.
        for (int y = area.top; y < area.top + 184; ++y)
            for (int x = area.left; x < area.right; x += 3)
                changed += !(at30.Pixel(x, y) == at100.Pixel(x, y));
        EXPECT_GT(changed, 500);
        window.Close(1);
    });
}

TEST_F(StatsWindow, EscAndTheWindowManagerCloseOnlyIt)
{
    OpenMain();
    // Starts at a value that neither way of closing returns.
    UINT code = 99;
    setModalWindowWatcher(
        [&](CWindowWnd& window, CPaintManagerUI&) { window.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0); });
    // Opens the window directly, without the button, to get at its exit code. The closing message
    // is already posted when the modal loop starts, so the loop finds it in the queue.
    code = openStatsWindow(main);
    EXPECT_EQ(code, 2u) << "Esc";
    setModalWindowWatcher(
        [&](CWindowWnd& window, CPaintManagerUI&) { window.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
    code = openStatsWindow(main);
    EXPECT_EQ(code, 0u) << "the window manager's close";
    setModalWindowWatcher({});
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(runLoopAtMost(300, 55), 55) << "no quit message was posted";
}

// SetUp leaves the draw list empty and nothing fills it here, so the window must open with no
// figures at all.
TEST_F(StatsWindow, WithoutDrawsItOpensAndSaysSo)
{
    OpenMain();
    ClickStats([&](CStatsFrameWnd& window, CPaintManagerUI& manager) {
        EXPECT_EQ(manager.FindControl(L"usedlbl")->GetText().Str(), L"没有开奖数据");
        EXPECT_EQ(window.Statistics()->Figures().drawsUsed, 0);
        window.Close(1);
    });
}

TEST_F(StatsWindow, TheMainWindowsClockRunsWhileItIsOpen)
{
    AppState.draws = generatedDrawHistory(60, 3);
    AppState.serverTime = 1000;
    OpenMain();
    SetTimer(main, 2025, 50, nullptr); // start-up's one-second tick, faster
    HWND stats = nullptr;
    // Starts as true so that the check below fails if the closer never looked inside the modal
    // loop.
    bool mainEnabled = true;
    // Declared outside the callback because it must live on through the modal loop, which starts
    // only after the callback has returned.
    std::unique_ptr<CCloser> closer;
    ClickStats([&](CStatsFrameWnd& window, CPaintManagerUI&) {
        stats = window.GetHWND();
        closer = std::make_unique<CCloser>(
            [&] {
                mainEnabled = IsWindowEnabled(main); // inside the modal loop
                // Five ticks at 50 ms take about a quarter of a second. If they never come, the
                // closer still ends the loop at its limit, and the tick count check below fails.
                return tickCount >= 5;
            },
            stats, 20000);
    });
    EXPECT_FALSE(mainEnabled) << "modal: the main window takes no clicks meanwhile";
    EXPECT_TRUE(IsWindowEnabled(main));
    KillTimer(main, 2025);
    EXPECT_GE(tickCount, 5) << "ticks reached the main window during the modal loop";
    EXPECT_FALSE(IsWindow(stats));
}

// The window as a person sees it with the real published history, mouse over a red bar; written
// beside the test binaries for a look. It checks what a glance would.
TEST_F(StatsWindow, WritesAPictureWithTheRealHistory)
{
    AppState.draws = readRealDrawHistory(QUORVEL_SHARED_DATA_DIR);
    ASSERT_GE(AppState.draws.size(), 100u) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    OpenMain();
    ClickStats([&](CStatsFrameWnd& window, CPaintManagerUI& manager) {
        EXPECT_EQ(manager.FindControl(L"usedlbl")->GetText().Str(), L"按最近 50 期统计");
        const RECT area = manager.FindControl(L"statsarea")->GetPos();
        // Each red number has a column 13 pixels wide, starting 44 from the area's left. Red 9 is
        // the ninth, so 44 + 13 * 8 + 6 = 154 is the middle of its column. The point is set before
        // the picture, which paints the tip with it.
        window.Statistics()->SetMousePoint({area.left + 44 + 13 * 8 + 6, area.top + 150}); // red 9
        const CWindowPicture picture(manager);
        const std::string path = std::string(QUORVEL_BIN_DIR) + "/stats-window.png";
        EXPECT_TRUE(picture.Write(path)) << path;
        // 12 pixels right of the mouse point and 16 below it, where the tip's white must show.
        EXPECT_EQ(picture.Pixel(area.left + 44 + 13 * 8 + 18, area.top + 166), (CRgb{255, 255, 255}))
            << "tip";
        int bars = 0;
        for (int v = 1; v <= 33; ++v) {
            // Looks at the middle of each column in row 183: x offset 50 for number 1 and 466 for
            // 33. Any colour but (22, 25, 30) counts as a bar.
            const CRgb p = picture.Pixel(area.left + 44 + 13 * (v - 1) + 6, area.top + 183);
            bars += !(p == CRgb{22, 25, 30});
        }
        EXPECT_GE(bars, 25) << "most reds came up in 50 draws";
        window.Close(1);
    });
}

} // namespace
