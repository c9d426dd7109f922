/*
 * Names the class and answers for its own interface name, leaving every other name to
 * CBoxLayoutUI.
 */
#include "platform/dui/CHorizontalLayoutUI.h"

#include "platform/dui/AttributeValues.h"

LPCTSTR CHorizontalLayoutUI::GetClass() const
{
    return L"HorizontalLayoutUI";
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"HorizontalLayout"))
        return this;
    return CBoxLayoutUI::GetInterface(name);
}
