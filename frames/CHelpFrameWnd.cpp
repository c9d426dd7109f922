#include "frames/CHelpFrameWnd.h"

#include "canvas/CDialogBuilderCallbackEx.h"
#include "core/AppState.h"
#include "core/Settings.h"
#include "frames/CaptionHitTest.h"
#include "frames/FrameMessages.h"
#include "frames/HelpText.h"
#include "frames/ModalWatch.h"

// The control library's dialog style: popup, visible, clipping, caption and system menu.
constexpr DWORD helpWindowStyle = 0x96C80000;

UINT openHelpWindow(HWND owner)
{
    auto* help = new CHelpFrameWnd;
    if (!help->Create(owner, helpTitle, helpWindowStyle, 0, 0, 0, 0, 0)) {
        delete help; // no window, so no final message deletes it
        return 0;
    }
    help->CenterWindow();
    watchModalWindow(*help, help->PaintManager());
    return help->ShowModal();
}

// Like the main window's, except that only buttons keep a caption point from dragging:
//
//   message                  | here                      | passed on
//   -------------------------+---------------------------+-----------------------
//   WM_CREATE                | build the layout, texts   | no (0)
//   WM_SIZE                  | rounded region            | yes
//   WM_NCHITTEST             | caption band              | no (HTCAPTION/HTCLIENT)
//   WM_NCACTIVATE            | frame stays undrawn       | only while minimised
//   WM_NCCALCSIZE, WM_NCPAINT| nothing                   | no (0)
//
// Closing takes the default path: only this window goes, the program goes on.
LRESULT CHelpFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    bool handled = true;
    switch (uMsg) {
    case WM_CREATE:
        result = OnCreate();
        break;
    case WM_SIZE:
        applyRoundedRegion(m_hWnd, paintManager);
        handled = false;
        break;
    case WM_NCHITTEST:
        result = captionHitTest(m_hWnd, paintManager, lParam, &helpWindowKeepsPress);
        break;
    case WM_NCACTIVATE:
        handled = answerNcActivate(m_hWnd, wParam, result);
        break;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        return result;
    }
    if (paintManager.MessageHandler(uMsg, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CHelpFrameWnd::OnFinalMessage(HWND)
{
    paintManager.RemovePreMessageFilter(this);
    delete this;
}

LRESULT CHelpFrameWnd::OnCreate()
{
    dropSystemCaption(m_hWnd);
    paintManager.Init(m_hWnd);
    paintManager.AddPreMessageFilter(this);
    CDialogBuilder builder;
    CDialogBuilderCallbackEx callback;
    CControlUI* root = builder.Create(L"helpframe.xml", 0u, &callback, &paintManager);
    paintManager.AttachDialog(root);
    paintManager.AddNotifier(this);

    closeButton = paintManager.FindControl(L"closebtn");
    messageLabel = paintManager.FindControl(L"messagelbl");
    donateButton = paintManager.FindControl(L"buybtn");
    buildLabel = paintManager.FindControl(L"buildlbl");
    if (buildLabel) {
        CStdString build;
        build.Format(L"Build %d", AppState.build);
        buildLabel->SetText(build);
    }
    titleLabel = paintManager.FindControl(L"titlelbl");
    if (titleLabel) {
        titleLabel->SetText(helpTitle);
    }
    if (messageLabel) {
        messageLabel->SetText(helpQuestionsAndAnswers());
    }
    return 0;
}

void CHelpFrameWnd::Notify(TNotifyUI& msg)
{
    CControlUI* sender = msg.pSender;
    if (!sender || msg.sType != L"click") {
        return;
    }
    if (sender == closeButton) {
        Close(1);
    } else if (sender == donateButton) {
        ShellExecute(nullptr, L"open", settings::donationPageUrl, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

LRESULT CHelpFrameWnd::MessageHandler(UINT, WPARAM, LPARAM, bool&)
{
    return 0;
}
