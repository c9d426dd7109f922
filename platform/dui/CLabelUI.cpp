/*
 * Keeps the style flags, colours and padding of a text and passes them to the render engine when
 * painted. Attributes end up in the same fields as the setters, and each change asks for a
 * repaint. Names it does not know go on to the base control.
 */
#include "platform/dui/CLabelUI.h"

#include "platform/dui/AttributeValues.h"
#include "platform/dui/CRenderEngine.h"

CLabelUI::CLabelUI() : m_uTextStyle(DT_SINGLELINE | DT_LEFT | DT_VCENTER) {}

LPCTSTR CLabelUI::GetClass() const
{
    return L"LabelUI";
}

LPVOID CLabelUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"Label"))
        return this;
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style)
{
    m_uTextStyle = style;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color)
{
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc)
{
    m_rcTextPadding = rc;
    Invalidate();
}

void CLabelUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    using dui::equals;
    if (equals(name, L"align")) {
        // The old alignment is cleared first so two never mix. Left, or an unknown value, sets no
        // bit, which the render engine draws as left.
        m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (equals(value, L"center"))
            m_uTextStyle |= DT_CENTER;
        else if (equals(value, L"right"))
            m_uTextStyle |= DT_RIGHT;
        Invalidate();
    } else if (equals(name, L"valign")) {
        m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (equals(value, L"vcenter"))
            m_uTextStyle |= DT_VCENTER;
        else if (equals(value, L"bottom"))
            m_uTextStyle |= DT_BOTTOM;
        Invalidate();
    } else if (equals(name, L"wordbreak")) {
        // The two flags are swapped together because the engine wraps only text that is not single
        // line. Wrapped text starts at the top, whatever valign says.
        if (dui::parseBool(value))
            SetTextStyle((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK);
        else
            SetTextStyle((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE);
    } else if (equals(name, L"textpadding")) {
        SetTextPadding(dui::parseRect(value));
    } else if (equals(name, L"disabledtextcolor")) {
        SetDisabledTextColor(dui::parseColor(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

DWORD CLabelUI::CurrentTextColor() const
{
    // A disabled colour of 0 means none was set, so the normal colour stays.
    if (!m_bEnabled && m_dwDisabledTextColor != 0)
        return m_dwDisabledTextColor;
    return m_dwTextColor;
}

void CLabelUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    // With left 10, right 110 and padding of 5 on both sides, text gets 15 to 105. Padding larger
    // than the control turns the rectangle inside out, and DrawText then draws nothing.
    const RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                     m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, CurrentTextColor(), m_iFont, m_uTextStyle);
}
