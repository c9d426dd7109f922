/*
 * Names the vertical layout for type lookups; its arranging is inherited.
 */
#include "platform/dui/CVerticalLayoutUI.h"

#include "platform/dui/AttributeValues.h"

LPCTSTR CVerticalLayoutUI::GetClass() const
{
    return L"VerticalLayoutUI";
}

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR name)
{
    // The untyped result holds a CVerticalLayoutUI*; cast it back to that.
    if (dui::equals(name, L"VerticalLayout"))
        return this;
    return CBoxLayoutUI::GetInterface(name);
}
