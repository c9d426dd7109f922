/*
 * Carries out the hand-made frame behaviour of a frameless window: hit testing, rounded corners,
 * activation and removal of the system caption. The functions keep no state and work from the
 * window handle, with the caption and corner sizes read from the paint manager.
 */
#include "frames/FrameMessages.h"

#include "frames/CaptionHitTest.h"

LRESULT captionHitTest(HWND hwnd, CPaintManagerUI& manager, LPARAM lParam,
                       bool (*keepsPress)(std::wstring_view controlClass))
{
    // The hit-test point is in screen coordinates, and the signed macros keep it right on a
    // monitor left of or above the primary one, where it is negative.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &pt);
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT& caption = manager.GetCaptionRect();
    const CCaptionBand band{client.left,  client.top,  client.right,  client.bottom,
                            caption.left, caption.top, caption.right, caption.bottom};
    if (isInCaptionBand(band, pt.x, pt.y)) {
        CControlUI* control = manager.FindControl(pt);
        // A point with no control under it counts as client area and does not drag.
        if (control && !keepsPress(control->GetClass())) {
            return HTCAPTION;
        }
    }
    return HTCLIENT;
}

void applyRoundedRegion(HWND hwnd, CPaintManagerUI& manager)
{
    const SIZE corner = manager.GetRoundCorner();
    if (IsIconic(hwnd) || (corner.cx == 0 && corner.cy == 0)) {
        return;
    }
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    // A window region is measured from the window's own corner, so the rectangle is moved to the
    // origin.
    OffsetRect(&rc, -rc.left, -rc.top);
    // The region leaves out its right and bottom edges; the extra 1 keeps the last column and row
    // visible.
    HRGN region = CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, corner.cx, corner.cy);
    SetWindowRgn(hwnd, region, TRUE); // the window owns the region from here on
}

bool answerNcActivate(HWND hwnd, WPARAM wParam, LRESULT& result)
{
    if (IsIconic(hwnd)) {
        return false;
    }
    // TRUE on deactivation lets the change go ahead; on activation the system ignores the value.
    result = wParam == 0 ? TRUE : FALSE;
    return true;
}

void dropSystemCaption(HWND hwnd)
{
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    SetWindowLong(hwnd, GWL_STYLE,
                  static_cast<LONG>((style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
}
