// A line of text in a rectangle: single line, aligned by align / valign, clipped to the rectangle.
#pragma once

#include "platform/dui/CControlUI.h"

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    LPCTSTR GetClass() const override;          // "LabelUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "Label"

    // DT_* flags the text is drawn with.
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT style);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD color);
    // Space kept free between the rectangle's edges and the text.
    const RECT& GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);

    // Also align (left, center, right), valign (top, vcenter, bottom), wordbreak (true: several
    // lines), textpadding, disabledtextcolor.
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintText(HDC hDC) override;

protected:
    // The colour the text is drawn in now.
    virtual DWORD CurrentTextColor() const;

    UINT m_uTextStyle;
    DWORD m_dwDisabledTextColor = 0;
    RECT m_rcTextPadding = {0, 0, 0, 0};
};
