/*
 * Defaults a label to wrapped, top-left text and answers to the interface name "Text" before
 * asking CLabelUI.
 */
#include "platform/dui/CTextUI.h"

#include "platform/dui/AttributeValues.h"

CTextUI::CTextUI()
{
    m_uTextStyle = DT_WORDBREAK | DT_LEFT | DT_TOP;
}

LPCTSTR CTextUI::GetClass() const
{
    return L"TextUI";
}

LPVOID CTextUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"Text"))
        return this;
    return CLabelUI::GetInterface(name);
}
