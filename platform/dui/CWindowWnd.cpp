#include "platform/dui/CWindowWnd.h"

#include "platform/dui/CPaintManagerUI.h"
#include "platform/win/Window.h"
#include "platform/win/internal/CWindowHandle.h"

#include <QObject>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One running ShowModal: the window it waits for and the code its WM_CLOSE carried.
struct CModalWait {
    HWND hwnd;
    UINT code;
};

std::vector<CModalWait*>& modalWaits()
{
    static auto* waits = new std::vector<CModalWait*>();
    return *waits;
}

// One axis of a centred window, kept inside the monitor's work area [low, high):
//   fits             the centred place, moved inside the work area where it sticks out
//   longer, y axis   top edge on the work area's top: the caption band stays on screen
//   longer, x axis   right edge on the work area's right: the caption buttons stay on screen
// An empty work area (no monitor known) leaves the centred place as it is.
int placedOnScreen(int centred, int length, int low, int high, bool keepStart)
{
    if (high <= low)
        return centred;
    if (length > high - low)
        return keepStart ? low : high - length;
    return std::clamp(centred, low, high - length);
}

} // namespace

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y,
                        int cx, int cy, HMENU hMenu)
{
    if (!RegisterWindowClass())
        return nullptr;
    m_hWnd = CreateWindowEx(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent,
                            hMenu, CPaintManagerUI::GetInstance(), this);
    return m_hWnd;
}

bool CWindowWnd::RegisterWindowClass()
{
    LPCTSTR name = GetWindowClassName();
    if (win::isClassRegistered(name))
        return true; // a window of this class was made before
    WNDCLASS wc{};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WindowProcedure;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

void CWindowWnd::CenterWindow()
{
    if (!IsWindow(m_hWnd))
        return;
    RECT window;
    GetWindowRect(m_hWnd, &window);
    const int w = window.right - window.left;
    const int h = window.bottom - window.top;
    RECT area;
    HWND parent = GetParent(m_hWnd);
    const bool overParent = parent != nullptr && !IsIconic(parent);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfo(overParent ? MonitorFromWindow(parent, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY),
                   &info);
    if (overParent)
        GetWindowRect(parent, &area);
    else
        area = info.rcWork;
    const RECT& work = info.rcWork;
    const int x =
        placedOnScreen(area.left + ((area.right - area.left) - w) / 2, w, work.left, work.right, false);
    const int y =
        placedOnScreen(area.top + ((area.bottom - area.top) - h) / 2, h, work.top, work.bottom, true);
    MoveWindow(m_hWnd, x, y, w, h, FALSE);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!IsWindow(m_hWnd))
        return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    // Only locals from here on: OnFinalMessage may delete this object while the loop runs.
    const HWND hwnd = m_hWnd;
    if (!IsWindow(hwnd))
        return 0;
    const HWND parent = GetParent(hwnd);
    CModalWait wait{hwnd, 0};
    modalWaits().push_back(&wait);
    win::setModal(hwnd, true);
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    if (parent != nullptr)
        EnableWindow(parent, FALSE);
    {
        const std::unique_ptr<QObject> watchdog = win::watchModalShown(hwnd, parent);
        runModalLoop(hwnd);
    }
    if (parent != nullptr && IsWindow(parent))
        EnableWindow(parent, TRUE);
    auto& waits = modalWaits();
    waits.erase(std::find(waits.begin(), waits.end(), &wait));
    return wait.code;
}

void CWindowWnd::Close(UINT nRet)
{
    if (IsWindow(m_hWnd))
        ::PostMessage(m_hWnd, WM_CLOSE, nRet, 0);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, uMsg, wParam, lParam);
}

LPCTSTR CWindowWnd::GetSuperClassName() const
{
    return nullptr;
}

UINT CWindowWnd::GetClassStyle() const
{
    return 0;
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::WindowProcedure(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<CWindowWnd*>(win::userPointer(hwnd));
    if (uMsg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        self = static_cast<CWindowWnd*>(cs->lpCreateParams);
        win::setUserPointer(hwnd, self);
        if (self != nullptr)
            self->m_hWnd = hwnd;
    }
    if (self == nullptr)
        return DefWindowProc(hwnd, uMsg, wParam, lParam);
    if (uMsg == WM_CLOSE) {
        for (CModalWait* wait : modalWaits())
            if (wait->hwnd == hwnd)
                wait->code = static_cast<UINT>(wParam);
    }
    if (uMsg == WM_NCDESTROY) {
        const LRESULT result = self->HandleMessage(uMsg, wParam, lParam);
        win::setUserPointer(hwnd, nullptr);
        self->m_hWnd = nullptr;
        self->OnFinalMessage(hwnd); // may delete self
        return result;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}
