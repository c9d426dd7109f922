// What the program's four frameless windows (main, help, message, statistics) share: the layout
// built on WM_CREATE, the caption band that drags the window, the rounded region, and the frame
// messages answered by hand. Each window adds only what is its own through OnMessage and
// OnLayoutReady.
#pragma once

#include "platform/dui/DirectUI.h"

#include <string_view>

class CFramelessWnd : public CWindowWnd, public INotifyUI {
public:
    // The control library's dialog style: popup, visible, clipping, caption and system menu.
    static constexpr DWORD dialogStyle = 0x96C80000;

    CPaintManagerUI& PaintManager() { return paintManager; }

protected:
    // `layout`: the layout file in resources.zip; `keepsPress`: the control classes that keep a
    // point of the caption band from dragging the window (they take the press).
    CFramelessWnd(LPCTSTR layout, bool (*keepsPress)(std::wstring_view controlClass));

    // The messages every frameless window answers the same way; the window's own come first:
    //
    //   message                  | here                         | passed on
    //   -------------------------+------------------------------+-----------------------
    //   (the window's own)       | OnMessage                    | when it returns false
    //   WM_CREATE                | build the layout             | no (0)
    //   WM_SIZE                  | rounded region               | yes
    //   WM_NCHITTEST             | caption band                 | no (HTCAPTION/HTCLIENT)
    //   WM_NCACTIVATE            | frame stays undrawn          | only while minimised
    //   WM_NCCALCSIZE, WM_NCPAINT| nothing: all is client area  | no (0)
    //
    // What is passed on goes to the paint manager, then to default processing.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) final;
    // Deletes the object once its window is gone.
    void OnFinalMessage(HWND hWnd) override;

    // A message of the window's own: true when it is answered with `result`; false to let the
    // shared handling, the paint manager and default processing have it.
    virtual bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Right after the paint manager is initialised, before the layout is built.
    virtual void OnManagerReady() {}
    // Once the layout is attached and the window hears its notifications: find controls, set texts.
    virtual void OnLayoutReady() {}

private:
    LRESULT OnCreate();

    CPaintManagerUI paintManager;
    LPCTSTR layout;
    bool (*keepsPress)(std::wstring_view controlClass);
};

// Creates `window` (allocated with new; it deletes itself once its window is gone) over `owner`
// with the dialog style and `title`, centres it and runs it modal. Its close code, or 0 when it
// could not be created (then it is deleted here).
UINT runModalFrame(CFramelessWnd* window, HWND owner, LPCTSTR title);
