#include "frames/CLottoFrameWnd.h"

#include "core/AppState.h"
#include "frames/CHelpFrameWnd.h"
#include "frames/CMessageFrameWnd.h"
#include "frames/CStatsFrameWnd.h"
#include "frames/CaptionHitTest.h"
#include "frames/HistoryScroll.h"
#include "frames/LocalNotices.h"
#include "frames/NoticeRotation.h"
#include "frames/OpenInBrowser.h"
#include "frames/PredictionHandOff.h"
#include "predict/PredictionRequests.h"
#include "predict/PredictionWorker.h"
#include "predict/UnsentPredictions.h"

#include <atomic>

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

// The window's own messages, before the shared frameless handling (CFramelessWnd). Those
// answered here stop here; the rest go on to it, the paint manager and default processing:
//
//   message                          | here                         | passed on
//   ---------------------------------+------------------------------+----------------------
//   WM_DESTROY                       | PostQuitMessage(0)           | yes
//   WM_GETMINMAXINFO                 | maximised geometry           | yes
//   WM_NCLBUTTONDBLCLK               | nothing                      | no (0)
//   WM_SYSCOMMAND                    | SC_CLOSE: PostQuitMessage(0) | others: straight to default
//   WM_TIMER                         | tick                         | yes
//   WM_MOUSEMOVE                     | mouse position               | yes
//   WM_MOUSEWHEEL                    | history scroll               | yes
//   WM_LBUTTONDBLCLK                 | double-click gesture         | no (0)
//   WM_PREDICTION_ROW                | repaint                      | no (0)
bool CLottoFrameWnd::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (uMsg) {
    case WM_DESTROY: {
        HWND self = m_hWnd;
        rowWindow.compare_exchange_strong(self, nullptr);
        PostQuitMessage(0);
        return false;
    }
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(lParam);
        return false;
    case WM_NCLBUTTONDBLCLK:
        return true;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) {
            PostQuitMessage(0);
            return true;
        }
        result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
        return true;
    case WM_TIMER:
        OnTimer();
        return false;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        return false;
    case WM_MOUSEWHEEL:
        OnMouseWheel(wParam);
        return false;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick();
        return true;
    case WM_PREDICTION_ROW:
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return true;
    default:
        return false;
    }
}

CLottoFrameWnd::CLottoFrameWnd() : CFramelessWnd(L"quorvel.xml", &mainWindowKeepsPress) {}

void CLottoFrameWnd::OnLayoutReady()
{
    CPaintManagerUI& paintManager = PaintManager();
    closeButton = paintManager.FindControl(L"closebtn");
    minimiseButton = paintManager.FindControl(L"minbtn");
    predictButton = paintManager.FindControl(L"preditbtn");
    exportButton = paintManager.FindControl(L"exportbtn");
    registerButton = paintManager.FindControl(L"registbtn");
    statsButton = paintManager.FindControl(L"statsbtn");
    noticeButton = paintManager.FindControl(L"advinfobtn");

    if (AppState.posters.empty() && localNotices().empty() && noticeButton) {
        noticeButton->SetEnabled(false);
        noticeButton->SetVisible(false);
    }
    rowWindow.store(m_hWnd);
    setRecordListener(&postPredictionRow);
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
    if (isNoticeTick(tickCount)) {
        // One read of the outbox for both: an upload taken meanwhile is no longer marked, and
        // the notice line stops saying that uploads wait once none does.
        refreshUnsentPredictions();
        ShowNextNotice();
    }
    ++tickCount;
    tickServerClock();
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The program's own notices (no link) take their turns with the server's.
void CLottoFrameWnd::ShowNextNotice()
{
    const std::optional<CNoticeLine> line =
        showNextNoticeLine(localNoticeShown, localNotices(), AppState.posters);
    if (!noticeButton) {
        return;
    }
    noticeButton->SetVisible(line.has_value());
    noticeButton->SetEnabled(line.has_value());
    if (!line) {
        return;
    }
    noticeButton->SetText(line->text.c_str());
    noticeButton->SetUserData(line->link.c_str());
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
    if (AppState.mouseInHistory == 0) {
        return;
    }
    const std::int16_t notches = wheelNotches(wheelRest, GET_WHEEL_DELTA_WPARAM(wParam));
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
        // A request needs the 37 newest draws; without them it would end without a word.
        if (AppState.draws.size() < predictor::drawsPerPass) {
            showMessage(m_hWnd, L"预测", tooFewDrawsText);
        } else {
            startPredictionRequest();
        }
    } else if (sender == exportButton) {
        openBettingSite(m_hWnd);
    } else if (sender == registerButton) {
        openHelpWindow(m_hWnd);
    } else if (sender == statsButton) {
        openStatsWindow(m_hWnd);
    } else if (sender == noticeButton) {
        // The link comes from the network: the shell opens only http and https addresses.
        const CStdString link = sender->GetUserData();
        if (link.GetLength() > 4) {
            openInBrowser(m_hWnd, link.GetData());
        }
    }
}
