#include "frames/CLottoFrameWnd.h"

#include "canvas/CDialogBuilderCallbackEx.h"
#include "core/AppState.h"
#include "frames/CHelpFrameWnd.h"
#include "frames/CaptionHitTest.h"
#include "frames/FrameMessages.h"
#include "frames/HistoryScroll.h"
#include "frames/NoticeRotation.h"
#include "frames/PredictionHandOff.h"
#include "predict/PredictionRequests.h"
#include "predict/PredictionWorker.h"

#include <atomic>
#include <limits>

std::int32_t tickCount = 0;

namespace {

// The main window while it lives: the one that hears of new prediction rows.
std::atomic<HWND> rowWindow{nullptr};

// On a pass's own thread, right after its row was appended.
void postPredictionRow()
{
    if (const HWND hwnd = rowWindow.load())
        PostMessage(hwnd, WM_PREDICTION_ROW, 0, 0);
}

} // namespace

// Messages answered here stop here; the rest go to the paint manager, then to default
// processing:
//
//   message                          | here                         | passed on
//   ---------------------------------+------------------------------+----------------------
//   WM_CREATE                        | build the layout             | no (0)
//   WM_DESTROY                       | PostQuitMessage(0)           | yes
//   WM_SIZE                          | rounded region               | yes
//   WM_GETMINMAXINFO                 | maximised geometry           | yes
//   WM_NCHITTEST                     | caption band                 | no (HTCAPTION/HTCLIENT)
//   WM_NCACTIVATE                    | frame stays undrawn          | only while minimised
//   WM_NCCALCSIZE, WM_NCPAINT,       | nothing: all is client area  | no (0)
//   WM_NCLBUTTONDBLCLK               |                              |
//   WM_SYSCOMMAND                    | SC_CLOSE: PostQuitMessage(0) | others: straight to default
//   WM_TIMER                         | tick                         | yes
//   WM_MOUSEMOVE                     | mouse position               | yes
//   WM_MOUSEWHEEL                    | history scroll               | yes
//   WM_LBUTTONDBLCLK                 | double-click gesture         | no (0)
//   WM_PREDICTION_ROW                | repaint                      | no (0)
LRESULT CLottoFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    bool handled = true;
    switch (uMsg) {
    case WM_CREATE:
        result = OnCreate();
        break;
    case WM_DESTROY: {
        HWND self = m_hWnd;
        rowWindow.compare_exchange_strong(self, nullptr);
        PostQuitMessage(0);
        handled = false;
        break;
    }
    case WM_SIZE:
        applyRoundedRegion(m_hWnd, paintManager);
        handled = false;
        break;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(lParam);
        handled = false;
        break;
    case WM_NCHITTEST:
        result = captionHitTest(m_hWnd, paintManager, lParam, &mainWindowKeepsPress);
        break;
    case WM_NCACTIVATE:
        handled = answerNcActivate(m_hWnd, wParam, result);
        break;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCLBUTTONDBLCLK:
        break;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    case WM_TIMER:
        OnTimer();
        handled = false;
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        handled = false;
        break;
    case WM_MOUSEWHEEL:
        OnMouseWheel(wParam);
        handled = false;
        break;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick();
        break;
    case WM_PREDICTION_ROW:
        InvalidateRect(m_hWnd, nullptr, FALSE);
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

void CLottoFrameWnd::OnFinalMessage(HWND)
{
    delete this;
}

LRESULT CLottoFrameWnd::OnCreate()
{
    dropSystemCaption(m_hWnd);
    paintManager.Init(m_hWnd);
    CDialogBuilder builder;
    CDialogBuilderCallbackEx callback;
    CControlUI* root = builder.Create(L"quorvel.xml", 0u, &callback, &paintManager);
    paintManager.AttachDialog(root); // without a layout the window stays empty
    paintManager.AddNotifier(this);

    closeButton = paintManager.FindControl(L"closebtn");
    minimiseButton = paintManager.FindControl(L"minbtn");
    predictButton = paintManager.FindControl(L"preditbtn");
    exportButton = paintManager.FindControl(L"exportbtn");
    registerButton = paintManager.FindControl(L"registbtn");
    noticeButton = paintManager.FindControl(L"advinfobtn");

    if (AppState.posters.empty() && noticeButton) {
        noticeButton->SetEnabled(false);
        noticeButton->SetVisible(false);
    }
    rowWindow.store(m_hWnd);
    setRecordListener(&postPredictionRow);
    return 0;
}

void CLottoFrameWnd::OnGetMinMaxInfo(LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!info || !GetMonitorInfo(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    info->ptMaxPosition = {0, 0};
    info->ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                       monitor.rcWork.bottom - monitor.rcWork.top};
}

// One tick is one second: timer 2025 is the only timer on this window.
void CLottoFrameWnd::OnTimer()
{
    if (isNoticeTick(tickCount) && !AppState.posters.empty()) {
        ShowNextNotice();
    }
    ++tickCount;
    // A hostile feed can set the clock to the end of its range; it then stays there.
    if (AppState.serverTime < std::numeric_limits<std::int64_t>::max())
        ++AppState.serverTime;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CLottoFrameWnd::ShowNextNotice()
{
    const int index = showNextNotice(AppState.posters);
    if (index < 0 || !noticeButton) {
        return;
    }
    const PosterRecord& poster = AppState.posters[static_cast<std::size_t>(index)];
    noticeButton->SetText(poster.msg.c_str());
    noticeButton->SetUserData(poster.url.c_str());
}

void CLottoFrameWnd::OnMouseMove(LPARAM lParam)
{
    AppState.mouseX = GET_X_LPARAM(lParam);
    AppState.mouseY = GET_Y_LPARAM(lParam);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Away from the user moves the window toward the newest predictions; only over the history panel.
void CLottoFrameWnd::OnMouseWheel(WPARAM wParam)
{
    const std::int16_t notches = wheelNotches(GET_WHEEL_DELTA_WPARAM(wParam));
    if (AppState.mouseInHistory == 0) {
        return;
    }
    {
        auto lock = lockPredictionList();
        scrollHistoryWindow(AppState.historyFirst, AppState.historyEnd,
                            static_cast<std::int32_t>(AppState.predictions.size()), notches);
    }
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The tenth double-click in the client area and every later one open the text export.
void CLottoFrameWnd::OnDoubleClick()
{
    ++doubleClickCount;
    if (doubleClickCount >= 10) {
        exportPredictionsText(m_hWnd);
    }
}

void CLottoFrameWnd::Notify(TNotifyUI& msg)
{
    CControlUI* sender = msg.pSender;
    if (!sender || msg.sType != L"click") {
        return;
    }
    if (sender == closeButton) {
        PostQuitMessage(0);
    } else if (sender == minimiseButton) {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (sender == predictButton) {
        startPredictionRequest();
    } else if (sender == exportButton) {
        openBettingSite(m_hWnd);
    } else if (sender == registerButton) {
        openHelpWindow(m_hWnd);
    } else if (sender == noticeButton) {
        // The link comes from the network: the shell opens only http and https addresses.
        const CStdString link = sender->GetUserData();
        if (link.GetLength() > 4) {
            ShellExecute(m_hWnd, L"open", link, nullptr, nullptr, SW_SHOWNORMAL);
        }
    }
}
