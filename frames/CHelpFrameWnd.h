// The modal help window: the questions and answers, the build number, a close button and a
// button that opens the donation page. Painted from "helpframe.xml"; a control the layout lacks
// is left alone (every use checks for null).
#pragma once

#include "frames/CFramelessWnd.h"

class CHelpFrameWnd : public CFramelessWnd, public IMessageFilterUI {
public:
    CHelpFrameWnd();

    // "closebtn": Close(1). "buybtn": the donation page in the browser; the window stays open.
    void Notify(TNotifyUI& msg) override;
    // Claims no message.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

protected:
    LPCTSTR GetWindowClassName() const override { return L"UIHelpFrame"; }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS; }
    // Esc closes (code 2), as it closes the statistics window.
    bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Adds the window as its paint manager's pre-message filter.
    void OnManagerReady() override;
    // The build number, the title and the questions and answers into their labels.
    void OnLayoutReady() override;
    // Removes the pre-message filter and deletes the object once its window is gone.
    void OnFinalMessage(HWND hWnd) override;

private:
    CControlUI* closeButton = nullptr;
    CControlUI* donateButton = nullptr;
    CControlUI* messageLabel = nullptr;
    CControlUI* titleLabel = nullptr;
    CControlUI* buildLabel = nullptr;
};

// Opens a new help window over `owner` and returns when it has closed, with its close code
// (1 from its close button, 2 from Esc, 0 otherwise or when it could not be created).
UINT openHelpWindow(HWND owner);
