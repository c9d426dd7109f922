// A small modal message window with a title, a text and an OK button, painted from
// "message.xml". The platform has no message box of its own; this one looks like the program.
#pragma once

#include "frames/CFramelessWnd.h"

#include <string>

class CMessageFrameWnd : public CFramelessWnd {
public:
    CMessageFrameWnd(std::wstring title, std::wstring text);

    // "okbtn" and "closebtn": Close(IDOK).
    void Notify(TNotifyUI& msg) override;

protected:
    LPCTSTR GetWindowClassName() const override { return L"UIMessageFrame"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    // The title and the text into their labels.
    void OnLayoutReady() override;

private:
    std::wstring title;
    std::wstring text;
    CControlUI* okButton = nullptr;
    CControlUI* closeButton = nullptr;
};

// Shows the message over `owner` and returns when the user has closed it.
void showMessage(HWND owner, const std::wstring& title, const std::wstring& text);
