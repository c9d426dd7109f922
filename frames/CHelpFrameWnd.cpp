/*
 * Runs a modal help dialog on top of the shared frameless window. The object registers itself as a
 * message filter before the layout is built, then looks up its controls and fills the labels.
 * Clicks are matched against those stored pointers, so they mean nothing until the layout is
 * ready. The filter registration is undone just before the object is deleted.
 */
#include "frames/CHelpFrameWnd.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "frames/CaptionHitTest.h"
#include "frames/HelpText.h"
#include "frames/OpenInBrowser.h"

UINT openHelpWindow(HWND owner)
{
    return runModalFrame(new CHelpFrameWnd, owner, helpTitle);
}

// The shared frameless handling, except that only buttons keep a caption point from dragging.
// Closing takes the default path: only this window goes, the program goes on.
CHelpFrameWnd::CHelpFrameWnd() : CFramelessWnd(L"helpframe.xml", &helpWindowKeepsPress) {}

void CHelpFrameWnd::OnFinalMessage(HWND hWnd)
{
    // Must precede the base call, which destroys this object and the paint manager inside it.
    PaintManager().RemovePreMessageFilter(this);
    CFramelessWnd::OnFinalMessage(hWnd); // deletes this
}

bool CHelpFrameWnd::OnMessage(UINT uMsg, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        result = 0;
        // True keeps this Esc from the shared handling and the paint manager; other keys still
        // reach them.
        return true;
    }
    return false;
}

void CHelpFrameWnd::OnManagerReady()
{
    PaintManager().AddPreMessageFilter(this);
}

void CHelpFrameWnd::OnLayoutReady()
{
    CPaintManagerUI& paintManager = PaintManager();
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
}

void CHelpFrameWnd::Notify(TNotifyUI& msg)
{
    CControlUI* sender = msg.pSender;
    if (!sender || msg.sType != L"click") {
        return;
    }
    // A null sender has already returned, so a button missing from the layout, held as null,
    // cannot match here.
    if (sender == closeButton) {
        Close(1);
    } else if (sender == donateButton) {
        openInBrowser(m_hWnd, settings::donationPageUrl);
    }
}

LRESULT CHelpFrameWnd::MessageHandler(UINT, WPARAM, LPARAM, bool&)
{
    // Leaves the handled flag as the caller set it.
    return 0;
}
