// Handles, plain types, helper functions and constants of the Win32-style desktop layer.
// Values are the platform's own, so code written against that desktop compiles unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- plain types ---------------------------------------------------------------------------
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using ATOM = WORD;
using HRESULT = std::int32_t;
using COLORREF = DWORD; // 0x00BBGGRR
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPVOID = void*;
using PVOID = void*;
using WCHAR = wchar_t;
using TCHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using LPSTR = char*;
using LPCSTR = const char*;

#ifndef TRUE
// BOOL is a plain int, so test results against zero; a nonzero value other than 1 is true yet
// differs from TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI
#define CALLBACK
#define APIENTRY
// Pasting works on the argument as written: _T("a") becomes L"a", but a macro name given as the
// argument is not expanded first.
#define _T(x) L##x
#define TEXT(x) L##x

// ---- handles: opaque pointers; every kind is its own type ------------------------------------
struct CWindowHandle;  // a window (platform/win/Window.h)
// These types are only declared here, which is enough for pointers and lets the compiler reject a
// pen passed where a brush is expected. HGDIOBJ and HANDLE are void* and give up that check.
struct CDeviceContext; // a device context (platform/win/Gdi.h)
struct CBitmapObject;
struct CBrushObject;
struct CPenObject;
struct CRegionObject;
struct CModuleHandle;
struct CMonitorHandle;
struct CCursorHandle;
struct CIconHandle;
struct CMenuHandle;

using HWND = CWindowHandle*;
using HDC = CDeviceContext*;
using HBITMAP = CBitmapObject*;
using HBRUSH = CBrushObject*;
using HPEN = CPenObject*;
using HRGN = CRegionObject*;
using HGDIOBJ = void*; // any of the four GDI object kinds above
using HINSTANCE = CModuleHandle*;
using HMODULE = HINSTANCE;
using HMONITOR = CMonitorHandle*;
using HCURSOR = CCursorHandle*;
using HICON = CIconHandle*;
using HMENU = CMenuHandle*;
using HANDLE = void*;

// ---- geometry --------------------------------------------------------------------------------
struct RECT {
    LONG left;
    LONG top;
    LONG right;  // exclusive
    LONG bottom; // exclusive
};
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// ---- word and colour helpers ------------------------------------------------------------------
constexpr WORD LOWORD(ULONG_PTR v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31; the mask drops what a 64-bit value holds above them, such as the sign
// extension of a negative LPARAM.
constexpr WORD HIWORD(ULONG_PTR v)
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(ULONG_PTR v)
{
    return static_cast<BYTE>(v & 0xFF);
}
// Signed coordinates packed in an LPARAM (negative on multi-monitor set-ups and when captured).
constexpr int GET_X_LPARAM(LPARAM lp)
{
    // The cast to SHORT restores the sign: a low word of 0xFFF6 gives -10, where LOWORD alone
    // would give 65526.
    return static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp)
{
    // The high word is signed in the same way, for points above the primary monitor.
    return static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(lp)));
}
// Wheel distance of WM_MOUSEWHEEL: multiples of WHEEL_DELTA per notch, less for fine wheels.
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wp)
{
    // One notch towards the user is -120, stored as 0xFF88 in the high word: 0xFF880000 gives
    // -120.
    return static_cast<SHORT>(HIWORD(wp));
}
// Both halves are cut to 16 bits. Without the mask on lo, the sign bits of a negative value would
// overwrite hi: lo = -1 and hi = 2 give 0x0002FFFF. The outer DWORD keeps the upper half of a
// 64-bit LPARAM zero.
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(
        static_cast<DWORD>((static_cast<DWORD>(lo) & 0xFFFF) | ((static_cast<DWORD>(hi) & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi)
{
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(lo, hi)));
}
constexpr LRESULT MAKELRESULT(int lo, int hi)
{
    return MAKELPARAM(lo, hi);
}

// Red sits in the lowest byte, the reverse of the usual web notation: RGB(255, 128, 0) is
// 0x000080FF. The parameters are bytes, so a larger int wraps before it gets here: 256 becomes 0.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Resource names that are numbers travel as pointers whose value is the number.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// Tells a number from a real string pointer by the value alone, without reading through it. A null
// pointer counts as the number 0.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

constexpr HRESULT S_OK = 0;
// A success code although it is not S_OK: SUCCEEDED(S_FALSE) is true, so comparing with S_OK is a
// stricter test than SUCCEEDED.
constexpr HRESULT S_FALSE = 1;
// The cast sets the sign bit, which makes the value negative, and that is what FAILED looks at.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

constexpr int MAX_PATH = 260;
// The top byte is set, which RGB() cannot produce, so this value does not collide with a colour
// built by it.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// ---- window messages ----------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
// CreateWindowEx gives up and destroys the window when this is answered with -1.
constexpr UINT WM_CREATE = 0x0001;
// Sent by DestroyWindow after the owned windows are gone, while the handle still works.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
// Sent by CreateWindowEx before WM_NCCREATE, so a procedure must cope with it before its own
// per-window data exists.
constexpr UINT WM_GETMINMAXINFO = 0x0024;
// An answer of 0 stops the creation; DefWindowProc answers TRUE.
constexpr UINT WM_NCCREATE = 0x0081;
// The last message DestroyWindow sends to a window, and so the place to free data tied to the
// handle.
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// Messages private to a window class are numbered from here, application-wide ones from WM_APP, so
// that neither meets the system's own.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM VK_ESCAPE = 0x1B; // the one key the windows answer
constexpr int WHEEL_DELTA = 120;

// WM_SIZE wParam
constexpr WPARAM SIZE_RESTORED = 0;
// Sent when the host widget is minimised; the size in lParam is still the widget's own.
constexpr WPARAM SIZE_MINIMIZED = 1;
// sendSizeIfChanged reports a maximised window as SIZE_RESTORED, so do not rely on this value to
// notice maximising.
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_NCHITTEST results
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;

// WM_SYSCOMMAND wParam (the low four bits are the system's own)
constexpr UINT SC_MINIMIZE = 0xF020;
// Mask wParam with 0xFFF0 before comparing, as DefWindowProc does: 0xF032 & 0xFFF0 is 0xF030.
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// ---- window styles ------------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is zero, so it cannot be tested with a mask; a window is overlapped when neither
// this bit nor WS_CHILD is set.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
// Two bits, so test it as (style & WS_CAPTION) == WS_CAPTION; a nonzero result alone may just mean
// WS_BORDER.
constexpr DWORD WS_CAPTION = 0x00C00000; // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_LAYERED = 0x00080000;

// Negative because in the Win32 scheme offsets from zero up address a window's extra bytes.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// The smallest int, a value no sensible coordinate takes. CreateWindowEx turns it into 0 for the
// position and for the size, so such a window starts empty at the origin.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow commands
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008; // without it a second click arrives as a plain button-down
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;

// Layered windows
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

// System metrics and monitors
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// GetSystemMetrics answers this and SM_CYFULLSCREEN with the primary screen's available area,
// without panels and docks; SM_CXSCREEN and SM_CYSCREEN cover the whole screen.
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
// These choose what MonitorFromWindow returns when the window's centre is on no screen: null, the
// primary screen, or the widget's own screen.
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

// Cursors (LoadCursor with no module)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_WAIT MAKEINTRESOURCE(32514)

// ---- GDI ----------------------------------------------------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int PS_SOLID = 0;
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;

// DrawText formats
constexpr UINT DT_TOP = 0x00000000;
// Left and top are both zero: they are what applies when no other alignment bit is given, and
// cannot be tested with a mask.
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004; // with DT_SINGLELINE only
constexpr UINT DT_BOTTOM = 0x00000008;  // with DT_SINGLELINE only
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_NOPREFIX = 0x00000800; // accepted; '&' is always drawn as it is

// ---- common dialogs -----------------------------------------------------------------------------
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_EXPLORER = 0x00080000;
