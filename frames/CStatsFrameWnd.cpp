/*
 * Lets the user switch the statistics between three spans of draws. OnLayoutReady finds the
 * controls, creates the statistics control inside its container and picks the default span; later
 * clicks reach the same ChooseWindow through Notify. ChooseWindow keeps the option buttons, the
 * statistics control and the label of used draws in step, so a change of span should go through
 * it.
 */
#include "frames/CStatsFrameWnd.h"

#include "core/AppState.h"
#include "frames/CaptionHitTest.h"
#include "stats/CStatsUI.h"
#include "stats/StatsText.h"

namespace {

// Shares its index with options and numberStats::windowChoices: entry i of each must mean the same
// span, or a click would choose the wrong one.
constexpr const wchar_t* optionNames[] = {L"opt30", L"opt50", L"opt100"};
constexpr const wchar_t* statsTitle = L"号码统计";

} // namespace

UINT openStatsWindow(HWND owner)
{
    return runModalFrame(new CStatsFrameWnd, owner, statsTitle);
}

// Like the help window: only buttons keep a caption point from dragging; closing takes the
// default path, so only this window goes.
CStatsFrameWnd::CStatsFrameWnd() : CFramelessWnd(L"statsframe.xml", &helpWindowKeepsPress) {}

bool CStatsFrameWnd::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        result = 0;
        return true;
    }
    // Only noted here, not answered: returning false lets the paint manager see the move too.
    if (uMsg == WM_MOUSEMOVE && statistics) {
        statistics->SetMousePoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        statistics->Invalidate();
    }
    return false;
}

void CStatsFrameWnd::OnLayoutReady()
{
    CPaintManagerUI& paintManager = PaintManager();
    closeButton = paintManager.FindControl(L"closebtn");
    usedLabel = paintManager.FindControl(L"usedlbl");
    if (CControlUI* title = paintManager.FindControl(L"titlelbl"))
        title->SetText(statsTitle);
    for (std::size_t i = 0; i < options.size(); ++i)
        options[i] = paintManager.FindControl(optionNames[i]);

    CControlUI* area = paintManager.FindControl(L"statsarea");
    // GetInterface is asked first, so the cast is made only when the control reports itself a
    // container.
    auto* container = area ? static_cast<CContainerUI*>(area->GetInterface(L"Container")) : nullptr;
    if (container) {
        statistics = new CStatsUI;
        statistics->SetBkColor(container->GetBkColor());
        container->Add(statistics);
        container->NeedUpdate();
    }
    // Comes last because it writes to the options, the statistics control and the label found
    // above.
    ChooseWindow(numberStats::defaultWindow);
}

void CStatsFrameWnd::ChooseWindow(int draws)
{
    // Each option is set or cleared, not just the chosen one: for 50 draws, the option whose
    // choice equals 50 is selected and the others are deselected.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (auto* option =
                options[i] ? static_cast<COptionUI*>(options[i]->GetInterface(L"Option")) : nullptr)
            option->Selected(numberStats::windowChoices[i] == draws);
    if (statistics) {
        statistics->SetDrawWindow(draws);
        statistics->Invalidate();
    }
    if (usedLabel) {
        const int used = windowFigures(AppState.draws, draws).drawsUsed;
        usedLabel->SetText(statsText::usedDraws(used, draws).c_str());
    }
}

void CStatsFrameWnd::Notify(TNotifyUI& msg)
{
    CControlUI* sender = msg.pSender;
    if (!sender || msg.sType != L"click") {
        return;
    }
    if (sender == closeButton) {
        Close(1);
        return;
    }
    // A missing option is null and cannot match, as the sender is known to be non-null here.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (sender == options[i])
            ChooseWindow(numberStats::windowChoices[i]);
}
