// A button: normal, hot (mouse over), pushed and disabled looks, each from a colour or an image of
// the layout archive. Pressing and releasing inside while enabled raises "click".
//
//   press inside, enabled          -> pushed look, the button holds the press
//   move out / back while held     -> normal / pushed look
//   release inside, enabled        -> "click"
//   release outside                -> nothing
//   press or release while disabled-> nothing
#pragma once

#include "platform/dui/CLabelUI.h"

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    LPCTSTR GetClass() const override;          // "ButtonUI"
    LPVOID GetInterface(LPCTSTR name) override; // also "Button"

    // What a click does: raises "click".
    virtual bool Activate();

    bool IsHot() const { return m_bHot; }
    bool IsPushed() const { return m_bCaptured && m_bPressedInside; }

    // Also normalimage, hotimage, pushedimage, disabledimage, hotbkcolor, pushedbkcolor,
    // disabledbkcolor, hottextcolor, pushedtextcolor.
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    DWORD CurrentTextColor() const override;
    // The image of the current look (the normal one when that look has none).
    CStdString CurrentImage() const;

    bool m_bHot = false;
    bool m_bCaptured = false;
    bool m_bPressedInside = false;
    CStdString m_sNormalImage;
    CStdString m_sHotImage;
    CStdString m_sPushedImage;
    CStdString m_sDisabledImage;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwPushedBkColor = 0;
    DWORD m_dwDisabledBkColor = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
};
