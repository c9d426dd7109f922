// The help window, opened modally over a window of the test as the main window opens it.
#include "WindowTestSupport.h"

#include "core/Settings.h"
#include "frames/CHelpFrameWnd.h"
#include "frames/ModalWatch.h"

#include <functional>

using namespace frames_test;

namespace {

// A plain owner window, like the main window for the help window.
class COwner : public CWindowWnd {
public:
    COwner() { Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200); }
    ~COwner() override
    {
        // A window that is already gone, or was never created, leaves no handle here to destroy.
        if (m_hWnd) {
            DestroyWindow(m_hWnd);
        }
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"QuorvelTestOwner"; }
};

// Opens the help window and runs `inside` on it before its modal loop; returns the close code.
UINT withHelpWindow(HWND owner, const std::function<void(CHelpFrameWnd&, CPaintManagerUI&)>& inside)
{
    // The layouts must be in place before the window is created, since it builds its controls from
    // them.
    CPaintManagerUI::SetResourceZip(programResources().c_str());
    // The watcher outlives this call unless taken back, and it holds `inside` by reference; that
    // is why it is cleared right after the modal loop returns.
    setModalWindowWatcher([&](CWindowWnd& window, CPaintManagerUI& manager) {
        inside(static_cast<CHelpFrameWnd&>(window), manager);
    });
    const UINT code = openHelpWindow(owner);
    setModalWindowWatcher({});
    return code;
}

// Control positions are client coordinates, while WM_NCHITTEST carries screen coordinates, hence
// the ClientToScreen before packing.
LPARAM screenCentre(HWND hwnd, CControlUI* control)
{
    const RECT& rc = control->GetPos();
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClientToScreen(hwnd, &pt);
    return MAKELPARAM(pt.x, pt.y);
}

} // namespace

TEST(HelpWindow, CloseButtonEndsTheModalLoopWithCode1)
{
    COwner owner;
    HWND help = nullptr;
    const UINT code = withHelpWindow(owner.GetHWND(), [&](CHelpFrameWnd& window, CPaintManagerUI& manager) {
        help = window.GetHWND();
        EXPECT_EQ(GetWindowLong(help, GWL_STYLE) & static_cast<LONG>(WS_CAPTION), 0);
        ASSERT_TRUE(notifyFrom(window, manager, L"closebtn"));
    });
    // The close code tells the ways out apart: the button gives 1, Alt+F4 gives 0 and Esc gives 2.
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(IsWindow(help));
    EXPECT_TRUE(IsWindow(owner.GetHWND())) << "closing help never ends the program";
    // 55 is what the loop hands back when its time runs out; a quit message would have ended it
    // with the quit code instead.
    EXPECT_EQ(runLoopAtMost(300, 55), 55) << "no quit message was posted";
}

TEST(HelpWindow, DonationButtonOpensThePageEachTimeAndStaysOpen)
{
    COwner owner;
    CSeams seams;
    withHelpWindow(owner.GetHWND(), [&](CHelpFrameWnd& window, CPaintManagerUI& manager) {
        ASSERT_TRUE(notifyFrom(window, manager, L"buybtn"));
        ASSERT_TRUE(notifyFrom(window, manager, L"buybtn"));
        // A notification other than a click from the same button must not open the page, so two
        // addresses are expected after three notifications.
        ASSERT_TRUE(notifyFrom(window, manager, L"buybtn", L"hover"));
        EXPECT_TRUE(IsWindow(window.GetHWND()));
        // Ends the modal loop; without it openHelpWindow would not return.
        window.Close(1);
    });
    ASSERT_EQ(seams.opened.size(), 2u);
    EXPECT_EQ(seams.opened[0], settings::donationPageUrl);
    EXPECT_EQ(seams.opened[1], settings::donationPageUrl);
}

TEST(HelpWindow, LabelsInTheCaptionDragButtonsDoNot)
{
    COwner owner;
    withHelpWindow(owner.GetHWND(), [&](CHelpFrameWnd& window, CPaintManagerUI& manager) {
        HWND hwnd = window.GetHWND();
        EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, screenCentre(hwnd, manager.FindControl(L"titlelbl"))),
                  HTCAPTION);
        EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, screenCentre(hwnd, manager.FindControl(L"closebtn"))),
                  HTCLIENT);
        // A label too, but below the caption band: the place decides, not just the kind of
        // control.
        EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, screenCentre(hwnd, manager.FindControl(L"messagelbl"))),
                  HTCLIENT);
        window.Close(1);
    });
}

TEST(HelpWindow, AltF4AndEscCloseOnlyTheHelpWindow)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        UINT code;
    };
    for (const Case& c : {Case{"Alt+F4", WM_SYSCOMMAND, SC_CLOSE, 0u}, Case{"Esc", WM_KEYDOWN, VK_ESCAPE, 2u}}) {
        COwner owner;
        const UINT code = withHelpWindow(owner.GetHWND(), [&](CHelpFrameWnd& window, CPaintManagerUI&) {
            // Posted rather than sent: `inside` runs before the modal loop, so the message waits
            // in the queue until that loop takes it, as real input would.
            window.PostMessage(c.message, c.wParam, 0);
        });
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(runLoopAtMost(300, 55), 55) << c.what << ": no quit message was posted";
    }
}
