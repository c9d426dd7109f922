#include "frames/CMessageFrameWnd.h"

#include "frames/CaptionHitTest.h"
#include "frames/FrameMessages.h"
#include "frames/ModalWatch.h"

#include <utility>

namespace {
constexpr DWORD messageWindowStyle = 0x96C80000; // the dialog style of the help window
}

void showMessage(HWND owner, const std::wstring& title, const std::wstring& text)
{
    auto* window = new CMessageFrameWnd(title, text);
    if (!window->Create(owner, title.c_str(), messageWindowStyle, 0, 0, 0, 0, 0)) {
        delete window;
        return;
    }
    window->CenterWindow();
    watchModalWindow(*window, window->PaintManager());
    window->ShowModal();
}

CMessageFrameWnd::CMessageFrameWnd(std::wstring titleText, std::wstring messageText)
    : title(std::move(titleText)), text(std::move(messageText))
{
}

LRESULT CMessageFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    switch (uMsg) {
    case WM_CREATE:
        return OnCreate();
    case WM_SIZE:
        applyRoundedRegion(m_hWnd, paintManager);
        break;
    case WM_NCHITTEST:
        return captionHitTest(m_hWnd, paintManager, lParam, &helpWindowKeepsPress);
    case WM_NCACTIVATE:
        if (answerNcActivate(m_hWnd, wParam, result)) {
            return result;
        }
        break;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
        return 0;
    default:
        break;
    }
    if (paintManager.MessageHandler(uMsg, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMessageFrameWnd::OnFinalMessage(HWND)
{
    delete this;
}

LRESULT CMessageFrameWnd::OnCreate()
{
    dropSystemCaption(m_hWnd);
    paintManager.Init(m_hWnd);
    CDialogBuilder builder;
    paintManager.AttachDialog(builder.Create(L"message.xml", 0u, nullptr, &paintManager));
    paintManager.AddNotifier(this);
    okButton = paintManager.FindControl(L"okbtn");
    closeButton = paintManager.FindControl(L"closebtn");
    if (CControlUI* label = paintManager.FindControl(L"titlelbl")) {
        label->SetText(title.c_str());
    }
    if (CControlUI* label = paintManager.FindControl(L"messagelbl")) {
        label->SetText(text.c_str());
    }
    return 0;
}

void CMessageFrameWnd::Notify(TNotifyUI& msg)
{
    if (msg.pSender && msg.sType == L"click" && (msg.pSender == okButton || msg.pSender == closeButton)) {
        Close(IDOK);
    }
}
