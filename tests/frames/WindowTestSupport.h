// What the window tests share: layouts from a chosen archive, a clean AppState, clicks by name,
// message loops that cannot hang, and seams that answer for the person and the browser.
#pragma once

#include "core/AppState.h"
#include "platform/dui/DirectUI.h"
#include "tests/support/FreshAppState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace frames_test {

inline std::wstring programResources()
{
    return std::wstring(L"" QUORVEL_BIN_DIR) + L"/resources.zip";
}
inline std::wstring testLayouts(const wchar_t* kind)
{
    return std::wstring(L"" QUORVEL_FRAMES_LAYOUTS_DIR) + L"/layouts-" + kind + L".zip";
}

inline PredictionRecord prediction(int draw, int first)
{
    return {20140223, draw, first, first + 1, first + 2, first + 3, first + 4, first + 5, first % 16 + 1};
}

// Sends a "click" (or another type) notification from the named control to a window's hook.
inline bool notifyFrom(INotifyUI& window, CPaintManagerUI& manager, const wchar_t* name,
                       const wchar_t* type = L"click")
{
    CControlUI* control = manager.FindControl(name);
    if (!control) {
        return false;
    }
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    window.Notify(msg);
    return true;
}

// A hidden window whose timer posts the quit message with `exitCode`: a loop that should end at
// once ends at the latest after `ms` instead of hanging the test.
class CQuitGuard : public CWindowWnd {
public:
    CQuitGuard(UINT ms, int code) : exitCode(code)
    {
        Create(nullptr, L"guard", WS_POPUP, 0, 0, 0, 1, 1);
        SetTimer(m_hWnd, 1, ms, nullptr);
    }
    ~CQuitGuard() override
    {
        if (m_hWnd) {
            KillTimer(m_hWnd, 1);
            DestroyWindow(m_hWnd);
        }
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"QuorvelTestQuitGuard"; }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_TIMER) {
            KillTimer(m_hWnd, 1);
            PostQuitMessage(exitCode);
            return 0;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

private:
    int exitCode;
};

// Runs the message loop; `guardCode` comes back when nothing ended it within `ms`.
inline int runLoopAtMost(UINT ms, int guardCode = 77)
{
    CQuitGuard guard(ms, guardCode);
    return runMessageLoop();
}

// Records what the browser was asked to open, and what the save dialog was asked.
struct CSeams {
    std::vector<std::wstring> opened;
    std::vector<CSaveDialogRequest> dialogs;
    std::optional<CSaveDialogAnswer> answer; // nothing: the person cancels

    CSeams()
    {
        setUrlOpener([this](const std::wstring& url) {
            opened.push_back(url);
            return true;
        });
        setSaveDialogAnswerer([this](const CSaveDialogRequest& request) {
            dialogs.push_back(request);
            return answer;
        });
    }
    ~CSeams()
    {
        setUrlOpener({});
        setSaveDialogAnswerer({});
    }
    CSeams(const CSeams&) = delete;
    CSeams& operator=(const CSeams&) = delete;
};

} // namespace frames_test
