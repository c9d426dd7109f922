/*
 * Shows a title and a text in a modal window and closes it on either of two buttons. showMessage
 * builds the window with its own copies of both strings, and OnLayoutReady puts them into the
 * labels once the controls exist.
 */
#include "frames/CMessageFrameWnd.h"

#include "frames/CaptionHitTest.h"

#include <utility>

void showMessage(HWND owner, const std::wstring& title, const std::wstring& text)
{
    runModalFrame(new CMessageFrameWnd(title, text), owner, title.c_str());
}

CMessageFrameWnd::CMessageFrameWnd(std::wstring titleText, std::wstring messageText)
    : CFramelessWnd(L"message.xml", &helpWindowKeepsPress), title(std::move(titleText)),
      text(std::move(messageText))
{
}

void CMessageFrameWnd::OnLayoutReady()
{
    CPaintManagerUI& paintManager = PaintManager();
    okButton = paintManager.FindControl(L"okbtn");
    closeButton = paintManager.FindControl(L"closebtn");
    if (CControlUI* label = paintManager.FindControl(L"titlelbl")) {
        label->SetText(title.c_str());
    }
    if (CControlUI* label = paintManager.FindControl(L"messagelbl")) {
        label->SetText(text.c_str());
    }
}

void CMessageFrameWnd::Notify(TNotifyUI& msg)
{
    // Without the sender test, a click with no sender would match a button the layout lacks, as
    // both are null.
    if (msg.pSender && msg.sType == L"click" && (msg.pSender == okButton || msg.pSender == closeButton)) {
        Close(IDOK);
    }
}
