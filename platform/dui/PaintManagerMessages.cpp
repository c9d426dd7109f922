// CPaintManagerUI's message handling: painting, layout and the mouse.
//
// message              what the controls get
// -------------------  -----------------------------------------------------------------
// WM_MOUSEMOVE         no press held: MOUSELEAVE / MOUSEENTER when the control under it changes
//                      press held: MOUSEMOVE to the pressed control only
// WM_LBUTTONDOWN       BUTTONDOWN to the enabled control under the point (it holds the press)
// WM_LBUTTONDBLCLK     the same as a press
// WM_LBUTTONUP         BUTTONUP to the control holding the press, wherever the point is
// WM_MOUSELEAVE        MOUSELEAVE to the hovered control, unless a press is held
#include "platform/dui/CPaintManagerUI.h"

#include "platform/dui/CControlUI.h"
#include "platform/dui/internal/PaintManagerState.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

bool CPaintManagerUI::PreMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    const std::vector<IMessageFilterUI*> filters =
        m_state->preFilters.Snapshot(); // a filter may remove itself
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM, LPARAM lParam, LRESULT& lRes)
{
    const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uMsg) {
    case WM_PAINT:
        Paint();
        lRes = 0;
        return true;
    case WM_SIZE:
        LayoutTree();
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return false;
    case WM_MOUSEMOVE:
        OnMouseMove(pt);
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(pt);
        return false;
    case WM_LBUTTONUP:
        OnButtonUp(pt);
        return false;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return false;
    case WM_DESTROY:
        m_pEventHover = nullptr;
        m_pEventClick = nullptr;
        return false;
    default:
        return false;
    }
}

void CPaintManagerUI::LayoutTree()
{
    m_bUpdateNeeded = false;
    if (m_pRoot == nullptr || !IsWindow(m_hWnd))
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    m_pRoot->SetPos(client);
}

void CPaintManagerUI::Paint()
{
    PAINTSTRUCT ps;
    HDC paintDC = BeginPaint(m_hWnd, &ps);
    if (paintDC == nullptr)
        return;
    m_state->painting = true; // layout and paint must not ask for another paint
    if (m_bUpdateNeeded)
        LayoutTree();
    RECT client;
    GetClientRect(m_hWnd, &client);
    const RECT& area = ps.rcPaint;
    if (m_pRoot != nullptr && area.right > area.left && area.bottom > area.top) {
        HDC memDC = CreateCompatibleDC(paintDC);
        HBITMAP bitmap = CreateCompatibleBitmap(paintDC, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memDC, bitmap);
        m_pRoot->DoPaint(memDC, area);
        BitBlt(paintDC, area.left, area.top, area.right - area.left, area.bottom - area.top, memDC, area.left,
               area.top, SRCCOPY);
        SelectObject(memDC, old);
        DeleteObject(bitmap);
        DeleteDC(memDC);
    }
    m_state->painting = false;
    EndPaint(m_hWnd, &ps);
}

void CPaintManagerUI::OnMouseMove(POINT pt)
{
    if (m_pEventClick != nullptr) {
        TEventUI event{UIEVENT_MOUSEMOVE, m_pEventClick, pt, 0, 0};
        m_pEventClick->DoEvent(event);
        return;
    }
    CControlUI* hover = FindControl(pt);
    if (hover == m_pEventHover)
        return;
    if (CControlUI* left = m_pEventHover) {
        m_pEventHover = nullptr;
        TEventUI event{UIEVENT_MOUSELEAVE, left, pt, 0, 0};
        left->DoEvent(event);
    }
    m_pEventHover = hover;
    if (hover != nullptr) {
        TEventUI event{UIEVENT_MOUSEENTER, hover, pt, 0, 0};
        hover->DoEvent(event);
    }
}

void CPaintManagerUI::OnButtonDown(POINT pt)
{
    CControlUI* control = FindControl(pt);
    if (control == nullptr || !control->IsEnabled())
        return;
    m_pEventClick = control;
    TEventUI event{UIEVENT_BUTTONDOWN, control, pt, 0, 0};
    control->DoEvent(event);
}

void CPaintManagerUI::OnButtonUp(POINT pt)
{
    CControlUI* control = m_pEventClick;
    if (control == nullptr)
        return;
    m_pEventClick = nullptr;
    TEventUI event{UIEVENT_BUTTONUP, control, pt, 0, 0};
    control->DoEvent(event); // may raise "click": nothing of this manager is touched after it
}

void CPaintManagerUI::OnMouseLeave()
{
    if (m_pEventClick != nullptr || m_pEventHover == nullptr)
        return;
    CControlUI* left = m_pEventHover;
    m_pEventHover = nullptr;
    TEventUI event{UIEVENT_MOUSELEAVE, left, {0, 0}, 0, 0};
    left->DoEvent(event);
}
