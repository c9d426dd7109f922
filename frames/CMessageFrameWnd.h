// A small modal message window with a title, a text and an OK button, painted from
// "message.xml". The platform has no message box of its own; this one looks like the program.
#pragma once

#include "platform/dui/DirectUI.h"

#include <string>

class CMessageFrameWnd : public CWindowWnd, public INotifyUI {
public:
    CMessageFrameWnd(std::wstring title, std::wstring text);

    // "okbtn" and "closebtn": Close(IDOK).
    void Notify(TNotifyUI& msg) override;

    CPaintManagerUI& PaintManager() { return paintManager; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"UIMessageFrame"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    LRESULT OnCreate();

    CPaintManagerUI paintManager;
    std::wstring title;
    std::wstring text;
    CControlUI* okButton = nullptr;
    CControlUI* closeButton = nullptr;
};

// Shows the message over `owner` and returns when the user has closed it.
void showMessage(HWND owner, const std::wstring& title, const std::wstring& text);
