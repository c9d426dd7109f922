// A window owned by an object: the object's HandleMessage is its window procedure, and
// OnFinalMessage runs after the window is gone (where windows may delete themselves).
#pragma once

#include "platform/win/WinTypes.h"

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registers the class GetWindowClassName() with GetClassStyle() (once) and creates the window
    // with this object as its procedure. Null on failure.
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    // Centres the window over its parent, or over the work area of its monitor without one, and
    // keeps its caption on that monitor's work area: a window taller than the work area sits at
    // its top, one wider than it at its right edge (where the caption buttons are).
    void CenterWindow();
    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Makes the window a dialog that stays above its parent and comes to the front when the
    // disabled parent is clicked, shows it, disables its parent, dispatches messages until the
    // window is destroyed, enables the parent again and returns the code given to Close (0 when
    // closed otherwise).
    // The object may be gone when it returns (OnFinalMessage); its members are not touched then.
    UINT ShowModal();
    // Posts WM_CLOSE; ShowModal returns code once the window has gone.
    void Close(UINT nRet = IDOK);
    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    // No superclassing here: null.
    virtual LPCTSTR GetSuperClassName() const;
    // Class style of the window class (CS_DBLCLKS for double-clicks); 0 by default.
    virtual UINT GetClassStyle() const;
    // Default processing (DefWindowProc).
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY; GetHWND() is already null.
    virtual void OnFinalMessage(HWND hWnd);

    HWND m_hWnd = nullptr;

private:
    bool RegisterWindowClass();
    static LRESULT WindowProcedure(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};
