// Windows, window classes, messages, timers, message loops, regions and monitors over Qt widgets.
//
// Each window hosts one top-level Qt widget and hears Qt's events as messages:
//   show/resize          WM_SIZE (SIZE_RESTORED / SIZE_MINIMIZED), client width/height in lParam
//   paint                WM_PAINT (BeginPaint draws into the window's back buffer)
//   activation           WM_NCACTIVATE (wParam TRUE when active)
//   mouse move           WM_MOUSEMOVE, client x/y in lParam; leaving the window: WM_MOUSELEAVE
//   left press           WM_NCHITTEST (screen x/y) first; HTCAPTION starts a system move and a
//                        double-click there is WM_NCLBUTTONDBLCLK; otherwise WM_LBUTTONDOWN, or
//                        WM_LBUTTONDBLCLK for the second click when the class has CS_DBLCLKS
//   left release         WM_LBUTTONUP after a client press (also outside the window)
//   wheel                WM_MOUSEWHEEL: distance in the high word of wParam (120 per notch,
//                        less for fine wheels), screen x/y in lParam
//   close request        WM_SYSCOMMAND with SC_CLOSE (title bar close, the window manager's Alt+F4)
//   timer                WM_TIMER with the timer id in wParam
// Default processing (DefWindowProc): SC_CLOSE sends WM_CLOSE, WM_CLOSE destroys the window,
// SC_MINIMIZE minimises it; destruction sends WM_DESTROY and, last of all, WM_NCDESTROY.
//
// Messages that come from Qt events, PostMessage and timers first pass the window's pre-message
// hook (used by the control library's pre-message filters); SendMessage calls the window
// procedure directly. Everything here belongs to the user-interface thread, except PostMessage,
// which any thread may call.
#pragma once

#include "platform/win/WinTypes.h"

#include <functional>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground; // erases the client area on WM_ERASEBKGND; may be null
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// lParam of WM_GETMINMAXINFO, sent once while a window is created.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork; // the monitor without panels and docks
    DWORD dwFlags;
};

// ---- classes and windows ------------------------------------------------------------------------
// 0 when the name is missing or already registered.
ATOM RegisterClass(const WNDCLASS* wc);
ATOM RegisterClassEx(const WNDCLASSEX* wc);
BOOL UnregisterClass(LPCWSTR className, HINSTANCE instance);

// Creates the window: WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE (lParam points to a
// CREATESTRUCT whose lpCreateParams is param), then WM_SIZE; shows it when style has WS_VISIBLE.
// A window with WS_POPUP, or without the whole of WS_CAPTION, has no system frame; WS_EX_TOOLWINDOW
// makes a tool window without a taskbar entry, WS_EX_TOPMOST keeps it above the others. The parent
// (owner) keeps the window above it. Null when the class is unknown or WM_NCCREATE / WM_CREATE
// refuse (FALSE / -1). Sizes of CW_USEDEFAULT are 0; positions are screen coordinates.
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
// Paints the pending update region at once, even when no message loop runs.
BOOL UpdateWindow(HWND hwnd);
// Adds rect (null: the whole client area) to the update region; the paint follows from the loop.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// GWL_STYLE / GWL_EXSTYLE. Setting the style re-applies the frame and stacking flags.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns TRUE when the window was disabled before
BOOL IsWindowEnabled(HWND hwnd);
// Moves and sizes the window (screen coordinates); sends WM_SIZE when the size changes.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
HWND GetParent(HWND hwnd);

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message for hwnd and returns at once; safe from any thread. FALSE when hwnd is no
// live window. Posted messages arrive in the order they were posted from one thread, through the
// user-interface thread's loop; a window destroyed before delivery gets none.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The window's shape: the region becomes its mask (the window takes ownership; null clears it).
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// With LWA_COLORKEY on a WS_EX_LAYERED window, pixels of exactly the key colour become
// see-through: after each paint the mask is the set of pixels that are not the key colour.
// Reached through GetProcAddress (platform/win/Module.h), as code written for older systems
// expects; callable directly as well.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name); // IDC_ARROW, IDC_WAIT

// ---- timers and loops ---------------------------------------------------------------------------
// Ticks arrive as WM_TIMER with wParam = id; setting an id again restarts it. Returns id, or 0
// for a null window or a zero id. Timers keep running while a modal loop runs.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, void* timerProc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Ends every running message loop (and the next one to start, if none runs).
void PostQuitMessage(int exitCode);
// Runs until the quit message arrives; returns its exit code and consumes it.
int runMessageLoop();
// Runs until hwnd is destroyed or the quit message arrives (which then stays for the outer loop).
// Returns true when the window went, false when the quit message ended the loop.
bool runModalLoop(HWND hwnd);

// ---- screen -------------------------------------------------------------------------------------
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
// SM_CXFULLSCREEN / SM_CYFULLSCREEN: the primary screen's work area; SM_CXSCREEN / SM_CYSCREEN:
// the whole primary screen.
int GetSystemMetrics(int index);

// ---- seams --------------------------------------------------------------------------------------
// Starts the window manager's interactive move of hwnd (a press on HTCAPTION). Tests replace it;
// returns the previous starter. An empty function restores the default (QWindow::startSystemMove).
using SystemMoveStarter = std::function<void(HWND)>;
SystemMoveStarter setSystemMoveStarter(SystemMoveStarter starter);
