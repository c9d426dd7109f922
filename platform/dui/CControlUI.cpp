/*
 * Holds the state common to all controls: text, colours, position, visibility and the links to
 * manager and parent. Setters that change only the look invalidate the control's rectangle, while
 * those that affect layout call NeedUpdate. Layout attributes arrive as text in SetAttribute,
 * which converts them and goes through the same setters. DoPaint runs a fixed series of steps that
 * derived controls override one by one.
 */
#include "platform/dui/CControlUI.h"

#include "platform/dui/AttributeValues.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/win/Gdi.h"

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    // The manager is told before the control goes away, so that it can let go of its pointer to
    // it.
    if (m_pManager != nullptr)
        m_pManager->ReleaseControl(this);
}

LPCTSTR CControlUI::GetClass() const
{
    return L"ControlUI";
}

LPVOID CControlUI::GetInterface(LPCTSTR name)
{
    return dui::equals(name, L"Control") ? this : nullptr;
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent)
{
    m_pManager = manager;
    m_pParent = parent;
}

void CControlUI::SetText(LPCTSTR text)
{
    // Unchanged text causes no repaint.
    if (m_sText == text)
        return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    // A control that can no longer take input is released by the manager; enabling needs no such
    // step.
    if (!enabled && m_pManager != nullptr)
        m_pManager->ReleaseControl(this);
    Invalidate();
}

void CControlUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    if (!visible && m_pManager != nullptr)
        m_pManager->ReleaseControl(this);
    // An update rather than Invalidate, which does nothing once the control is hidden; siblings
    // may also need new positions.
    NeedUpdate();
}

void CControlUI::SetPos(RECT rc)
{
    // An inverted rectangle collapses to zero size at its left or top edge: left 10 and right 4
    // become 10 and 10. Width and height are therefore never negative.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    m_rcItem = rc;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD color)
{
    m_dwBackColor = color;
    Invalidate();
}

void CControlUI::SetTextColor(DWORD color)
{
    m_dwTextColor = color;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color)
{
    m_dwBorderColor = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size)
{
    m_nBorderSize = size < 0 ? 0 : size;
    Invalidate();
}

void CControlUI::SetFont(int font)
{
    m_iFont = font;
    Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR image)
{
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetFixedWidth(int cx)
{
    // Negative widths become 0, which the container's layout reads as no fixed width.
    m_cxyFixed.cx = cx < 0 ? 0 : cx;
    NeedUpdate();
}

void CControlUI::SetFixedHeight(int cy)
{
    m_cxyFixed.cy = cy < 0 ? 0 : cy;
    NeedUpdate();
}

void CControlUI::SetPadding(RECT rc)
{
    m_rcPadding = rc;
    NeedUpdate();
}

void CControlUI::SetFloatPos(RECT rc)
{
    // Once set, the flag makes a container place the control by this rectangle instead of its
    // normal layout.
    m_bFloat = true;
    m_rcFloat = rc;
    NeedUpdate();
}

void CControlUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    using dui::equals;
    // Names are matched exactly, case included, and an unknown name is ignored. Derived classes
    // test their own names first and pass the rest down to here.
    if (equals(name, L"name"))
        SetName(value);
    else if (equals(name, L"text"))
        SetText(value);
    else if (equals(name, L"userdata"))
        SetUserData(value);
    else if (equals(name, L"pos"))
        SetFloatPos(dui::parseRect(value));
    else if (equals(name, L"width"))
        SetFixedWidth(dui::parseInt(value));
    else if (equals(name, L"height"))
        SetFixedHeight(dui::parseInt(value));
    else if (equals(name, L"padding"))
        SetPadding(dui::parseRect(value));
    else if (equals(name, L"bkcolor"))
        SetBkColor(dui::parseColor(value));
    else if (equals(name, L"textcolor"))
        SetTextColor(dui::parseColor(value));
    else if (equals(name, L"bordercolor"))
        SetBorderColor(dui::parseColor(value));
    else if (equals(name, L"bordersize"))
        SetBorderSize(dui::parseInt(value));
    else if (equals(name, L"font"))
        SetFont(dui::parseInt(value));
    else if (equals(name, L"bkimage"))
        SetBkImage(value);
    else if (equals(name, L"visible"))
        SetVisible(dui::parseBool(value));
    else if (equals(name, L"enabled"))
        SetEnabled(dui::parseBool(value));
}

SIZE CControlUI::EstimateSize(SIZE)
{
    // The available space is ignored; a 0 in either direction leaves that direction to the
    // container.
    return m_cxyFixed;
}

void CControlUI::DoPaint(HDC hDC, const RECT&)
{
    // The order is the layering: each step draws over the ones before it, so the border ends up on
    // top.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC)
{
    // A colour value of 0 means no background, so whatever lies behind stays visible.
    if (m_dwBackColor != 0)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.IsEmpty())
        CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, m_sBkImage);
}

// Empty steps for derived classes to fill; CButtonUI draws the image of its current state in the
// first.
void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    // Needs both a size and a colour; setting just one draws nothing.
    if (m_nBorderSize > 0 && m_dwBorderColor != 0)
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, m_dwBorderColor);
}

CControlUI* CControlUI::FindControlAt(POINT pt)
{
    return m_bVisible && PtInRect(&m_rcItem, pt) ? this : nullptr;
}

CControlUI* CControlUI::FindControlByName(LPCTSTR name)
{
    return m_sName == name ? this : nullptr;
}

void CControlUI::DoEvent(TEventUI&) {}

void CControlUI::Invalidate()
{
    // A control without a manager, or a hidden one, has nothing on screen to repaint.
    if (m_pManager != nullptr && m_bVisible)
        m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate()
{
    // Unlike Invalidate this also works while hidden, which SetVisible relies on when it hides a
    // control.
    if (m_pManager != nullptr)
        m_pManager->NeedUpdate();
}
