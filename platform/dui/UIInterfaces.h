// The control library's callback interfaces and the notification they carry.
#pragma once

#include "platform/dui/CStdString.h"
#include "platform/win/WinTypes.h"

class CControlUI;

// A notification the paint manager raises for a control: sType "click" when a button was pressed
// and released inside while enabled ("selectchanged" too for an option).
struct TNotifyUI {
    CStdString sType;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;  // milliseconds since the program started
    POINT ptMouse = {0, 0}; // client coordinates of the window
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Receives the notifications of one paint manager (CPaintManagerUI::AddNotifier). Notifications
// are sent while the mouse message is handled: a notifier may close its window with
// CWindowWnd::Close (which posts WM_CLOSE) or open a modal one, but must not destroy the window
// synchronously.
class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees each queued message of the paint manager's window before the window does
// (CPaintManagerUI::AddPreMessageFilter); setting bHandled claims the message, whose result is
// then the value returned.
class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Creates the controls of layout elements whose class the builder does not know; returns a new
// control (the builder then owns it) or null to leave the element out.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};
