// The base of every control: a windowless rectangle inside one window, painted and hit-tested by
// its paint manager.
#pragma once

#include "platform/dui/CStdString.h"
#include "platform/win/WinTypes.h"

class CPaintManagerUI;
class CControlUI;

// Input the paint manager hands to a control (DoEvent).
enum EUIEvent {
    UIEVENT_MOUSEENTER = 1,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEMOVE, // while the control holds the press
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP, // to the control that got the press, wherever the mouse is
};

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    POINT ptMouse = {0, 0}; // client coordinates of the window
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // "ControlUI"; each control class answers its own name.
    virtual LPCTSTR GetClass() const;
    // this for "Control", null for an interface the control does not have.
    virtual LPVOID GetInterface(LPCTSTR name);

    CPaintManagerUI* GetManager() const { return m_pManager; }
    CControlUI* GetParent() const { return m_pParent; }
    // Set by the builder and AttachDialog, for the control and all it holds.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent);

    CStdString GetName() const { return m_sName; }
    void SetName(LPCTSTR name) { m_sName = name; }
    virtual CStdString GetText() const { return m_sText; }
    virtual void SetText(LPCTSTR text);
    CStdString GetUserData() const { return m_sUserData; }
    void SetUserData(LPCTSTR data) { m_sUserData = data; }

    bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled);
    // Hidden controls are neither painted nor found by point; the layout closes up around them.
    bool IsVisible() const { return m_bVisible; }
    virtual void SetVisible(bool visible);

    // The control's rectangle in client coordinates of its window.
    const RECT& GetPos() const { return m_rcItem; }
    virtual void SetPos(RECT rc);

    // Colours are 0xAARRGGBB; a background of 0 is not painted.
    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD color);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int size);
    // The paint manager's font number; -1 for its default font.
    int GetFont() const { return m_iFont; }
    void SetFont(int font);
    CStdString GetBkImage() const { return m_sBkImage; }
    void SetBkImage(LPCTSTR image);

    // Layout: fixed width/height (0: take what the layout gives), outer margin, and a position of
    // its own relative to the parent's top-left corner that takes the control out of the flow.
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    void SetFixedWidth(int cx);
    void SetFixedHeight(int cy);
    const RECT& GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rc);
    bool IsFloat() const { return m_bFloat; }
    const RECT& GetFloatPos() const { return m_rcFloat; }
    void SetFloatPos(RECT rc);

    // Layout attributes (name, text, pos, width, height, padding, bkcolor, textcolor, bordercolor,
    // bordersize, font, bkimage, visible, enabled, userdata); unknown names are ignored.
    virtual void SetAttribute(LPCTSTR name, LPCTSTR value);

    // The size the control asks of its layout: its fixed size (0 where it takes what it gets).
    virtual SIZE EstimateSize(SIZE available);
    // Paints the control: background colour, background image, state image, text, border.
    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);

    // The deepest visible control under pt (this or one it holds), or null.
    virtual CControlUI* FindControlAt(POINT pt);
    // The first control named name, this included (depth first), or null.
    virtual CControlUI* FindControlByName(LPCTSTR name);

    virtual void DoEvent(TEventUI& event);

    // Asks the window to repaint the control's rectangle.
    void Invalidate();
    // Asks the manager to lay the tree out again before the next paint.
    void NeedUpdate();

protected:
    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CStdString m_sName;
    CStdString m_sText;
    CStdString m_sUserData;
    CStdString m_sBkImage;
    RECT m_rcItem = {0, 0, 0, 0};
    RECT m_rcPadding = {0, 0, 0, 0};
    RECT m_rcFloat = {0, 0, 0, 0};
    SIZE m_cxyFixed = {0, 0};
    bool m_bFloat = false;
    bool m_bVisible = true;
    bool m_bEnabled = true;
    DWORD m_dwBackColor = 0;
    DWORD m_dwTextColor = 0xFF000000;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;
    int m_iFont = -1;
};
