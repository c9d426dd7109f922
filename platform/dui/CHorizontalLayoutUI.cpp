/*
 * Places visible children side by side in two passes. The first collects each child's wanted width
 * and side margins, the second turns the shared-out widths into rectangles. Both passes skip
 * nothing on their own: they run over the same flow list, so the indexes match.
 */
#include "platform/dui/CHorizontalLayoutUI.h"

#include "platform/dui/AttributeValues.h"
#include "platform/dui/LinearLayout.h"

LPCTSTR CHorizontalLayoutUI::GetClass() const
{
    return L"HorizontalLayoutUI";
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"HorizontalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc)
{
    CControlUI::SetPos(rc);
    const RECT inner = InnerRect();
    std::vector<CControlUI*> flow;
    std::vector<int> fixed;
    std::vector<int> gaps;
    for (CControlUI* child : m_items) {
        // A hidden child is not even offered to PlaceFloating; one it accepts takes no width from
        // the row.
        if (!child->IsVisible() || PlaceFloating(child))
            continue;
        const SIZE size = child->EstimateSize({inner.right - inner.left, inner.bottom - inner.top});
        flow.push_back(child);
        fixed.push_back(size.cx);
        gaps.push_back(child->GetPadding().left + child->GetPadding().right);
    }
    const std::vector<int> lengths =
        dui::distributeLengths(fixed, gaps, inner.right - inner.left, m_iChildPadding);
    // The running left edge. With x 10, margins 5 and 3, length 100 and child padding 4, the child
    // spans 15 to 115 and the next starts from 122.
    int x = inner.left;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        CControlUI* child = flow[i];
        const RECT& pad = child->GetPadding();
        const SIZE size = child->EstimateSize({inner.right - inner.left, inner.bottom - inner.top});
        RECT r;
        r.top = inner.top + pad.top;
        r.bottom = size.cy > 0 ? r.top + size.cy : inner.bottom - pad.bottom;
        r.left = x + pad.left;
        r.right = r.left + lengths[i];
        child->SetPos(r);
        x = r.right + pad.right + m_iChildPadding;
    }
}
