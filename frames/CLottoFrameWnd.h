// The program's one top-level window: frameless, painted from "quorvel.xml" with the canvas and
// its buttons; it drags by its caption band, records the mouse for the canvas, scrolls the
// prediction history with the wheel and ticks once a second (clock, notices, repaint).
//
// A control the layout lacks is simply not there: every use of the six named controls checks
// for null, so a missing button has no effect and the rest of the window works.
#pragma once

#include "frames/CFramelessWnd.h"

#include <cstdint>

// Timer messages the main window has handled; 0 at program start.
extern std::int32_t tickCount;

// Posted to the main window from a prediction pass's thread when its row is in the list: the
// window repaints at once instead of on the next tick.
constexpr UINT WM_PREDICTION_ROW = WM_APP + 1;

class CLottoFrameWnd : public CFramelessWnd {
public:
    CLottoFrameWnd();

    // The click dispatch:
    //
    //   sender        | action
    //   --------------+---------------------------------------------------------------
    //   "closebtn"    | PostQuitMessage(0); the window stays until the process ends
    //   "minbtn"      | WM_SYSCOMMAND SC_MINIMIZE to itself
    //   "preditbtn"   | a new prediction request on a detached thread
    //   "exportbtn"   | the betting-site hand-off
    //   "registbtn"   | the help window, modal
    //   "statsbtn"    | the statistics window, modal
    //   "advinfobtn"  | its link (user data) in the browser when longer than 4 characters
    //
    // Other notification types and other senders do nothing.
    void Notify(TNotifyUI& msg) override;

    std::int32_t DoubleClickCount() const { return doubleClickCount; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"UIMainFrame"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The six named controls; the notice button hides without notices.
    void OnLayoutReady() override;

private:
    void OnGetMinMaxInfo(LPARAM lParam);
    void OnTimer();
    void OnMouseMove(LPARAM lParam);
    void OnMouseWheel(WPARAM wParam);
    void OnDoubleClick();
    void ShowNextNotice();

    std::int32_t doubleClickCount = 0;
    CControlUI* closeButton = nullptr;
    CControlUI* minimiseButton = nullptr;
    CControlUI* registerButton = nullptr;
    CControlUI* statsButton = nullptr;
    CControlUI* predictButton = nullptr;
    CControlUI* exportButton = nullptr;
    CControlUI* noticeButton = nullptr;
};
