/*
 * Adds a lasting selected state to the button. Activate flips it and notifies, while the paint
 * methods put the selected colour or image in place of the button's own when one is set.
 */
#include "platform/dui/COptionUI.h"

#include "platform/dui/AttributeValues.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CRenderEngine.h"

LPCTSTR COptionUI::GetClass() const
{
    return L"OptionUI";
}

LPVOID COptionUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"Option"))
        return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::Selected(bool selected)
{
    // Setting the same state again costs no repaint. This method sends no notification; only
    // Activate does.
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    Invalidate();
}

bool COptionUI::Activate()
{
    // Flipped before the notifications, so handlers of both already read the new state from
    // IsSelected.
    Selected(!m_bSelected);
    CPaintManagerUI* manager = m_pManager;
    if (manager != nullptr) {
        manager->SendNotify(this, L"click");
        manager->SendNotify(this, L"selectchanged");
    }
    return true;
}

void COptionUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    if (dui::equals(name, L"selected"))
        Selected(dui::parseBool(value));
    else if (dui::equals(name, L"selectedimage"))
        m_sSelectedImage = value;
    else if (dui::equals(name, L"selectedbkcolor"))
        m_dwSelectedBkColor = dui::parseColor(value);
    else
        CButtonUI::SetAttribute(name, value);
    // Covers the selected image and colour, which are stored without a repaint of their own.
    Invalidate();
}

void COptionUI::PaintBkColor(HDC hDC)
{
    if (m_bSelected && m_dwSelectedBkColor != 0)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwSelectedBkColor);
    else
        CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_bSelected && !m_sSelectedImage.IsEmpty())
        CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, m_sSelectedImage);
    else
        CButtonUI::PaintStatusImage(hDC);
}
