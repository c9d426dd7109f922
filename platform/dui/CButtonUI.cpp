/*
 * Adds mouse behaviour and state-dependent looks to a label. Mouse events change three flags, for
 * hot, captured and pressed inside, and the paint methods derive the current colour or image from
 * them each time. A look that has no value of its own falls back towards the normal one. A press
 * that is released inside ends in Activate, which notifies through the manager.
 */
#include "platform/dui/CButtonUI.h"

#include "platform/dui/AttributeValues.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/win/Gdi.h"

CButtonUI::CButtonUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

LPCTSTR CButtonUI::GetClass() const
{
    return L"ButtonUI";
}

LPVOID CButtonUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"Button"))
        return this;
    return CLabelUI::GetInterface(name);
}

bool CButtonUI::Activate()
{
    // Without a manager there is nobody to notify, yet the result is still true.
    if (m_pManager != nullptr)
        m_pManager->SendNotify(this, L"click");
    return true;
}

void CButtonUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    using dui::equals;
    if (equals(name, L"normalimage"))
        m_sNormalImage = value;
    else if (equals(name, L"hotimage"))
        m_sHotImage = value;
    else if (equals(name, L"pushedimage"))
        m_sPushedImage = value;
    else if (equals(name, L"disabledimage"))
        m_sDisabledImage = value;
    else if (equals(name, L"hotbkcolor"))
        m_dwHotBkColor = dui::parseColor(value);
    else if (equals(name, L"pushedbkcolor"))
        m_dwPushedBkColor = dui::parseColor(value);
    else if (equals(name, L"disabledbkcolor"))
        m_dwDisabledBkColor = dui::parseColor(value);
    else if (equals(name, L"hottextcolor"))
        m_dwHotTextColor = dui::parseColor(value);
    else if (equals(name, L"pushedtextcolor"))
        m_dwPushedTextColor = dui::parseColor(value);
    else
        CLabelUI::SetAttribute(name, value);
    Invalidate();
}

void CButtonUI::SetEnabled(bool enabled)
{
    // Dropping the capture here means a release that arrives after the button was disabled, or
    // even enabled again, raises no click. The flags are cleared before the base call so that they
    // are settled when it asks for a repaint.
    if (!enabled) {
        m_bHot = false;
        m_bCaptured = false;
    }
    CLabelUI::SetEnabled(enabled);
}

void CButtonUI::SetVisible(bool visible)
{
    if (!visible) {
        m_bHot = false;
        m_bCaptured = false;
    }
    CLabelUI::SetVisible(visible);
}

void CButtonUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        // Entering a disabled button leaves it not hot.
        m_bHot = m_bEnabled;
        break;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        break;
    case UIEVENT_BUTTONDOWN:
        if (m_bEnabled) {
            m_bCaptured = true;
            m_bPressedInside = true;
        }
        break;
    case UIEVENT_MOUSEMOVE:
        // Moves matter only during a held press. Dragging out clears both flags and shows the
        // normal look; dragging back in restores the pushed one, because the capture itself is
        // kept.
        if (m_bCaptured) {
            m_bPressedInside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
            m_bHot = m_bPressedInside;
        }
        break;
    case UIEVENT_BUTTONUP: {
        // The release point is tested afresh, and the press must have started on this button.
        const bool click = m_bCaptured && m_bEnabled && PtInRect(&m_rcItem, event.ptMouse);
        m_bCaptured = false;
        m_bPressedInside = false;
        // After a click the mouse is still over the button, so it stays hot; any other release
        // leaves it not hot.
        m_bHot = click;
        Invalidate();
        if (click)
            Activate(); // last: the notifier may change anything, this button included
        return;
    }
    default:
        return;
    }
    Invalidate();
}

DWORD CButtonUI::CurrentTextColor() const
{
    if (!m_bEnabled)
        return CLabelUI::CurrentTextColor();
    // A colour of 0 means not set. A pushed button tries the pushed colour, then the hot one, then
    // the normal one.
    if (IsPushed() && m_dwPushedTextColor != 0)
        return m_dwPushedTextColor;
    if ((m_bHot || IsPushed()) && m_dwHotTextColor != 0)
        return m_dwHotTextColor;
    return m_dwTextColor;
}

CStdString CButtonUI::CurrentImage() const
{
    if (!m_bEnabled && !m_sDisabledImage.IsEmpty())
        return m_sDisabledImage;
    // Same order of fallback as the text colour, with an empty name meaning no image.
    if (m_bEnabled && IsPushed() && !m_sPushedImage.IsEmpty())
        return m_sPushedImage;
    if (m_bEnabled && (m_bHot || IsPushed()) && !m_sHotImage.IsEmpty())
        return m_sHotImage;
    return m_sNormalImage;
}

void CButtonUI::PaintBkColor(HDC hDC)
{
    DWORD color = m_dwBackColor;
    // Starts from the normal background and replaces it only when the current state has a colour
    // of its own, so a disabled button without one keeps the normal background.
    if (!m_bEnabled && m_dwDisabledBkColor != 0)
        color = m_dwDisabledBkColor;
    else if (m_bEnabled && IsPushed() && m_dwPushedBkColor != 0)
        color = m_dwPushedBkColor;
    else if (m_bEnabled && (m_bHot || IsPushed()) && m_dwHotBkColor != 0)
        color = m_dwHotBkColor;
    if (color != 0)
        CRenderEngine::DrawColor(hDC, m_rcItem, color);
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    const CStdString image = CurrentImage();
    if (!image.IsEmpty())
        CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, image);
}
