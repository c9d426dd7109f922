/*
 * Lays out children in two passes along one axis. The first collects the lengths and margins of
 * the visible, non-floating ones; the second sets their rectangles from what
 * dui::distributeLengths returns. The flow, fixed, gaps and lengths vectors share one index.
 */
#include "platform/dui/CBoxLayoutUI.h"

#include "platform/dui/LinearLayout.h"

namespace {

using Edge = LONG RECT::*;
using Extent = LONG SIZE::*;

// The members of RECT and SIZE along the main axis and across it.
struct CAxisMembers {
    // Pointers to members let SetPos serve both axes with one body: vertically, r.*m.start is
    // r.top.
    Edge start, end, crossStart, crossEnd;
    Extent length, crossLength;
};

constexpr CAxisMembers horizontalMembers{&RECT::left, &RECT::right, &RECT::top, &RECT::bottom, &SIZE::cx, &SIZE::cy};
constexpr CAxisMembers verticalMembers{&RECT::top, &RECT::bottom, &RECT::left, &RECT::right, &SIZE::cy, &SIZE::cx};

} // namespace

void CBoxLayoutUI::SetPos(RECT rc)
{
    const CAxisMembers& m = axis == Axis::horizontal ? horizontalMembers : verticalMembers;
    CControlUI::SetPos(rc);
    const RECT inner = InnerRect();
    const SIZE available{inner.right - inner.left, inner.bottom - inner.top};
    std::vector<CControlUI*> flow;
    std::vector<int> fixed;
    std::vector<int> gaps;
    for (CControlUI* child : m_items) {
        // Visibility is tested first because PlaceFloating also positions the child; neither kind
        // takes up length or gap.
        if (!child->IsVisible() || PlaceFloating(child))
            continue;
        const SIZE size = child->EstimateSize(available);
        flow.push_back(child);
        fixed.push_back(size.*m.length);
        gaps.push_back(child->GetPadding().*m.start + child->GetPadding().*m.end);
    }
    const std::vector<int> lengths =
        dui::distributeLengths(fixed, gaps, inner.*m.end - inner.*m.start, m_iChildPadding);
    LONG at = inner.*m.start;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        CControlUI* child = flow[i];
        const RECT& pad = child->GetPadding();
        const SIZE size = child->EstimateSize(available);
        RECT r;
        r.*m.crossStart = inner.*m.crossStart + pad.*m.crossStart;
        // A cross size of 0 stretches: inner 0 to 100 with margins of 5 gives 5 to 95, while a
        // fixed 30 gives 5 to 35.
        r.*m.crossEnd = size.*m.crossLength > 0 ? r.*m.crossStart + size.*m.crossLength
                                                 : inner.*m.crossEnd - pad.*m.crossEnd;
        r.*m.start = at + pad.*m.start;
        r.*m.end = r.*m.start + lengths[i];
        child->SetPos(r);
        at = r.*m.end + pad.*m.end + m_iChildPadding;
    }
}
