/*
 * Stacks children in two passes: the first collects the heights and vertical paddings of those in
 * the flow, distributeLengths turns them into final heights, and the second places each child
 * below the one before.
 */
#include "platform/dui/CVerticalLayoutUI.h"

#include "platform/dui/AttributeValues.h"
#include "platform/dui/LinearLayout.h"

LPCTSTR CVerticalLayoutUI::GetClass() const
{
    return L"VerticalLayoutUI";
}

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"VerticalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc)
{
    CControlUI::SetPos(rc);
    const RECT inner = InnerRect();
    std::vector<CControlUI*> flow;
    std::vector<int> fixed;
    std::vector<int> gaps;
    for (CControlUI* child : m_items) {
        // Skipped children get no entry in the three lists, so they use up neither height nor
        // spacing.
        if (!child->IsVisible() || PlaceFloating(child))
            continue;
        const SIZE size = child->EstimateSize({inner.right - inner.left, inner.bottom - inner.top});
        flow.push_back(child);
        fixed.push_back(size.cy);
        gaps.push_back(child->GetPadding().top + child->GetPadding().bottom);
    }
    const std::vector<int> lengths =
        dui::distributeLengths(fixed, gaps, inner.bottom - inner.top, m_iChildPadding);
    int y = inner.top;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        CControlUI* child = flow[i];
        const RECT& pad = child->GetPadding();
        const SIZE size = child->EstimateSize({inner.right - inner.left, inner.bottom - inner.top});
        RECT r;
        r.left = inner.left + pad.left;
        r.right = size.cx > 0 ? r.left + size.cx : inner.right - pad.right;
        r.top = y + pad.top;
        r.bottom = r.top + lengths[i];
        child->SetPos(r);
        // With y 10, paddings 2 and 3, length 20 and spacing 5, the child spans 12 to 32 and the
        // next starts from 40.
        y = r.bottom + pad.bottom + m_iChildPadding;
    }
}
