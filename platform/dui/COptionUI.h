// A button that stays selected: each click toggles it and raises "selectchanged" after "click".
#pragma once

#include "platform/dui/CButtonUI.h"

class COptionUI : public CButtonUI {
public:
    LPCTSTR GetClass() const override;          // "OptionUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "Option"

    bool IsSelected() const { return m_bSelected; }
    void Selected(bool selected);

    bool Activate() override;
    // Also selected (true/false), selectedimage, selectedbkcolor.
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    bool m_bSelected = false;
    CStdString m_sSelectedImage;
    DWORD m_dwSelectedBkColor = 0;
};
