/*
 * Base of windows that draw their own frame. A message goes to the derived class's OnMessage
 * first, then to the frame handling here, then to the paint manager and last to CWindowWnd; the
 * first to handle it ends the chain.
 */
#include "frames/CFramelessWnd.h"

#include "canvas/CDialogBuilderCallbackEx.h"
#include "frames/CaptionHitTest.h"
#include "frames/FrameMessages.h"
#include "frames/ModalWatch.h"

CFramelessWnd::CFramelessWnd(LPCTSTR layoutName, bool (*keepsPressOf)(std::wstring_view))
    : layout(layoutName), keepsPress(keepsPressOf)
{
}

LRESULT CFramelessWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (OnMessage(uMsg, wParam, lParam, result)) {
        return result;
    }
    bool handled = true;
    switch (uMsg) {
    case WM_CREATE:
        result = OnCreate();
        break;
    case WM_SIZE:
        applyRoundedRegion(m_hWnd, paintManager);
        // Left unhandled so that the paint manager also sees the new size.
        handled = false;
        break;
    case WM_NCHITTEST:
        result = captionHitTest(m_hWnd, paintManager, lParam, keepsPress);
        break;
    case WM_NCACTIVATE:
        handled = answerNcActivate(m_hWnd, wParam, result);
        break;
    // Answering 0 without the default handling leaves the whole window as client area and no
    // system border painted.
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

bool CFramelessWnd::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

void CFramelessWnd::OnFinalMessage(HWND)
{
    // The object must therefore come from new and not be used once its window is gone.
    delete this;
}

LRESULT CFramelessWnd::OnCreate()
{
    dropSystemCaption(m_hWnd);
    paintManager.Init(m_hWnd);
    // Called before the layout is built, while OnLayoutReady can count on the attached controls.
    OnManagerReady();
    CDialogBuilder builder;
    CDialogBuilderCallbackEx callback;
    CControlUI* root = builder.Create(layout, 0u, &callback, &paintManager);
    paintManager.AttachDialog(root); // without a layout the window stays empty
    paintManager.AddNotifier(this);
    OnLayoutReady();
    return 0;
}

UINT runModalFrame(CFramelessWnd* window, HWND owner, LPCTSTR title)
{
    if (!window->Create(owner, title, CFramelessWnd::dialogStyle, 0, 0, 0, 0, 0)) {
        delete window; // no window, so no final message deletes it
        return 0;
    }
    window->CenterWindow();
    watchModalWindow(*window, window->PaintManager());
    // Nothing touches window after this, as it may have deleted itself by then.
    return window->ShowModal();
}
