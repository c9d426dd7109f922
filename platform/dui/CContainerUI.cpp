/*
 * Keeps an owned list of child controls and passes the manager, layout, painting and searches down
 * to them. A change to the list or the spacing asks the manager for an update, and SetPos then
 * gives each visible child its rectangle. List order is also stacking order: painting runs
 * forwards and hit testing backwards.
 */
#include "platform/dui/CContainerUI.h"

#include "platform/dui/AttributeValues.h"
#include "platform/win/Gdi.h"

CContainerUI::~CContainerUI()
{
    // The base destructor knows nothing of the children, so they are deleted here.
    RemoveAll();
}

LPCTSTR CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCTSTR name)
{
    if (dui::equals(name, L"Container"))
        return this;
    return CControlUI::GetInterface(name);
}

bool CContainerUI::Add(CControlUI* control)
{
    if (control == nullptr)
        return false;
    m_items.push_back(control);
    // The manager may still be null at this point; SetManager passes it on to the children once
    // the container gets one.
    control->SetManager(m_pManager, this);
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (*it == control) {
            // Taken out of the list before deletion, so the list never holds a pointer to a dead
            // control.
            m_items.erase(it);
            delete control;
            NeedUpdate();
            return true;
        }
    }
    return false;
}

void CContainerUI::RemoveAll()
{
    std::vector<CControlUI*> items;
    // The list is emptied first, so code reached from a child's destructor finds no children here
    // instead of some already deleted.
    items.swap(m_items);
    for (CControlUI* item : items)
        delete item;
    NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

void CContainerUI::SetInset(RECT rc)
{
    m_rcInset = rc;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding)
{
    m_iChildPadding = padding;
    NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent)
{
    CControlUI::SetManager(manager, parent);
    for (CControlUI* item : m_items)
        item->SetManager(manager, this);
}

RECT CContainerUI::InnerRect() const
{
    return {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
            m_rcItem.bottom - m_rcInset.bottom};
}

bool CContainerUI::PlaceFloating(CControlUI* child) const
{
    if (!child->IsFloat())
        return false;
    RECT rc = child->GetFloatPos();
    // The position is relative to the container's outer corner and ignores the inset: 10,5,60,25
    // in a container at 100,40 lands at 110,45,160,65.
    OffsetRect(&rc, m_rcItem.left, m_rcItem.top);
    child->SetPos(rc);
    return true;
}

void CContainerUI::SetPos(RECT rc)
{
    CControlUI::SetPos(rc);
    const RECT inner = InnerRect();
    for (CControlUI* child : m_items) {
        // Hidden children keep their old rectangle; showing one again requests an update.
        if (!child->IsVisible() || PlaceFloating(child))
            continue;
        const RECT& pad = child->GetPadding();
        RECT r = {inner.left + pad.left, inner.top + pad.top, inner.right - pad.right,
                  inner.bottom - pad.bottom};
        const SIZE size = child->EstimateSize({r.right - r.left, r.bottom - r.top});
        // A size of 0 means fill. In a space 200 wide and 50 high, a child of fixed width 80 and
        // no fixed height becomes 80 by 50. Children are not stacked here: each starts from the
        // same inner rectangle.
        if (size.cx > 0)
            r.right = r.left + size.cx;
        if (size.cy > 0)
            r.bottom = r.top + size.cy;
        child->SetPos(r);
    }
}

void CContainerUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    if (dui::equals(name, L"inset"))
        SetInset(dui::parseRect(value));
    else if (dui::equals(name, L"childpadding"))
        SetChildPadding(dui::parseInt(value));
    else
        CControlUI::SetAttribute(name, value);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
    for (CControlUI* child : m_items) {
        if (!child->IsVisible())
            continue;
        const RECT& pos = child->GetPos();
        // Rectangles that only share an edge do not count as overlapping.
        const bool overlaps = pos.left < rcPaint.right && rcPaint.left < pos.right &&
                              pos.top < rcPaint.bottom && rcPaint.top < pos.bottom;
        if (overlaps)
            child->DoPaint(hDC, rcPaint);
    }
}

CControlUI* CContainerUI::FindControlAt(POINT pt)
{
    // A point outside the container finds nothing, even where a child reaches beyond its edge.
    if (!m_bVisible || !PtInRect(&m_rcItem, pt))
        return nullptr;
    // Backwards, because the child painted last is the one seen on top.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (CControlUI* found = (*it)->FindControlAt(pt))
            return found;
    return this;
}

CControlUI* CContainerUI::FindControlByName(LPCTSTR name)
{
    // Depth first, the container itself before its children, so with repeated names the first in
    // that order wins.
    if (CControlUI* self = CControlUI::FindControlByName(name))
        return self;
    for (CControlUI* child : m_items)
        if (CControlUI* found = child->FindControlByName(name))
            return found;
    return nullptr;
}
