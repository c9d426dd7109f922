// The modal statistics window: how often each number came up over the newest 30, 50 or 100
// draws, how long each has been away, against what chance alone gives. Painted from
// "statsframe.xml", with the statistics control placed in its "statsarea" container; a control
// the layout lacks is left alone (every use checks for null).
#pragma once

#include "frames/CFramelessWnd.h"

#include <array>

class CStatsUI;

class CStatsFrameWnd : public CFramelessWnd {
public:
    CStatsFrameWnd();

    // "closebtn": Close(1). "opt30", "opt50", "opt100": that window of draws, repainted.
    void Notify(TNotifyUI& msg) override;

    // The control, once the layout is built (null before, or without "statsarea").
    CStatsUI* Statistics() const { return statistics; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"UIStatsFrame"; }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS; }
    // Esc closes (code 2); mouse moves reach the control for its tips.
    bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The control into "statsarea", the default window of draws chosen.
    void OnLayoutReady() override;

private:
    void ChooseWindow(int draws);

    CControlUI* closeButton = nullptr;
    CControlUI* usedLabel = nullptr;
    std::array<CControlUI*, 3> options{};
    CStatsUI* statistics = nullptr;
};

// Opens a new statistics window over `owner` and returns when it has closed, with its close code
// (1 from its close button, 2 from Esc, 0 otherwise or when it could not be created).
UINT openStatsWindow(HWND owner);
