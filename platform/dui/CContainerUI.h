// A control that holds others: it owns them, lays them out inside its inset rectangle (each child
// fills it, less the child's padding, unless it has a fixed size or a position of its own),
// paints them after itself and finds them by point, last added on top.
#pragma once

#include "platform/dui/CControlUI.h"

#include <vector>

class CContainerUI : public CControlUI {
public:
    CContainerUI() = default;
    ~CContainerUI() override; // deletes the children

    LPCTSTR GetClass() const override;          // "ContainerUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "Container"

    // Takes ownership of control; false (and nothing owned) for null.
    bool Add(CControlUI* control);
    // Removes and deletes control; false when it is not a child.
    bool Remove(CControlUI* control);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CControlUI* GetItemAt(int index) const; // null outside 0 .. count - 1

    const RECT& GetInset() const { return m_rcInset; }
    void SetInset(RECT rc);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);

    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    void SetPos(RECT rc) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override; // also inset, childpadding
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    CControlUI* FindControlAt(POINT pt) override;
    CControlUI* FindControlByName(LPCTSTR name) override;

protected:
    // The inset rectangle children are laid out in.
    RECT InnerRect() const;
    // Places a child that has a position of its own; true when it had one.
    bool PlaceFloating(CControlUI* child) const;

    std::vector<CControlUI*> m_items;
    RECT m_rcInset = {0, 0, 0, 0};
    int m_iChildPadding = 0;
};
