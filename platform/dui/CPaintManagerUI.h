// One window's control tree: owns it, lays it out, paints it (double-buffered) on WM_PAINT,
// routes the mouse to it (hover, press, "click" notifications), keeps the layout's fonts,
// caption rectangle, round corner and window size, and runs pre-message filters.
#pragma once

#include "platform/dui/CStdString.h"
#include "platform/dui/UIInterfaces.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <string>

class CControlUI;
class QFont;
class QImage;

// A font the layout declares: face, pixel size, weight.
struct TFontInfo {
    CStdString sFontName;
    int iSize = 12;
    bool bBold = false;
};

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI(); // deletes the attached control tree
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // The layout archive: a bare name lies beside the program's executable, an absolute path is
    // taken as it is. The archive is opened anew for every file read (cached is ignored).
    static void SetResourceZip(LPCTSTR zipName, bool cached = false);
    static CStdString GetResourceZip(); // the full path
    // The bytes of file name in the layout archive; false when the archive or the file is missing,
    // unreadable or over 16 MiB.
    static bool ReadResourceFile(LPCTSTR name, std::string& bytes);
    // Dispatches messages until the quit message arrives.
    static void MessageLoop();

    // Binds the manager to its window; its pre-message filters see the window's queued messages.
    void Init(HWND hwnd);
    HWND GetPaintWindow() const { return m_hWnd; }

    // Takes ownership of the tree, gives the window the layout's size (when the layout has one)
    // and lays the tree out over the client area. False for a null root.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return m_pRoot; }

    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    // Sends TNotifyUI{type, sender} to every notifier in the order they were added.
    void SendNotify(CControlUI* sender, LPCTSTR type, WPARAM wParam = 0, LPARAM lParam = 0);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);

    // The first control of that name, or null.
    CControlUI* FindControl(LPCTSTR name) const;
    // The deepest visible control under pt (client coordinates), or null.
    CControlUI* FindControl(POINT pt) const;

    // From the layout's window element: caption (left and right are insets from the client's
    // sides, top and bottom distances from its top), round corner ellipse, initial window size.
    const RECT& GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy) { m_szRoundCorner = {cx, cy}; }
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy) { m_szInitWindowSize = {cx, cy}; }

    // Font number id as the layout declares it (a later declaration replaces an earlier one).
    void AddFont(int id, LPCTSTR faceName, int pixelSize, bool bold);
    // The font of that number; when it was not declared, the one with the lowest number, else
    // 12-pixel "WenQuanYi Micro Hei".
    TFontInfo GetFontInfo(int id) const;
    // The Qt font GetFontInfo(id) describes, made once per number until the fonts change.
    const QFont& GetQtFont(int id) const;

    // An image file of the layout archive, decoded once per manager; null when it cannot be read.
    const QImage* GetImage(LPCTSTR name);

    // Answers the messages it handles (true, with lRes): WM_PAINT paints the tree; the left
    // button and mouse moves reach the controls. Everything else is left to the window (false);
    // WM_SIZE lays the tree out again and is left to the window too.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // Asks the window to repaint rc / to lay the tree out before the next paint.
    void Invalidate(const RECT& rc);
    void NeedUpdate();
    // Called by a control that is going away or becomes hidden or disabled: forgets it as the
    // hovered or pressed control.
    void ReleaseControl(CControlUI* control);

private:
    struct CState;
    bool PreMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    void Paint();
    void LayoutTree();
    void OnMouseMove(POINT pt);
    void OnButtonDown(POINT pt);
    void OnButtonUp(POINT pt);
    void OnMouseLeave();

    HWND m_hWnd = nullptr;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    bool m_bUpdateNeeded = false;
    RECT m_rcCaption = {0, 0, 0, 0};
    SIZE m_szRoundCorner = {0, 0};
    SIZE m_szInitWindowSize = {0, 0};
    std::unique_ptr<CState> m_state;
};
