// The program's entry point: splash window while the feed loads, then the main window and the
// message loop; exit code 0 on every path, also when the splash is closed before the feed came.
#include "core/AppState.h"
#include "core/InstallationId.h"
#include "frames/CLottoFrameWnd.h"
#include "frames/CSplash.h"
#include "frames/LocalNotices.h"
#include "platform/dui/DirectUI.h"
#include "predict/PredictionRequests.h"
#include "resources/ProgramBitmaps.h"
#include "server/FeedReader.h"

#include <atomic>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace {
constexpr int kSplashBitmap = 129;
constexpr COLORREF kSplashKeyColour = RGB(128, 128, 128);
constexpr UINT_PTR kTickTimer = 2025;
constexpr UINT kTickPeriodMs = 1000;

// The main window, shown and ticking; false when it could not be made, so no loop would end.
bool openMainWindow()
{
    auto* frame = new (std::nothrow) CLottoFrameWnd;
    if (!frame) {
        return false;
    }
    if (!frame->Create(nullptr, L"Quorvel 14", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 460, 644)) {
        delete frame; // no window, so no final message deletes it
        return false;
    }
    frame->CenterWindow();
    ShowWindow(*frame, SW_SHOW);
    // predictionMutex lives for the whole process: nothing to create here.
    SetTimer(*frame, kTickTimer, kTickPeriodMs, nullptr);
    return true;
}
// The feed, fetched on a thread of its own so that the splash stays responsive; the fetch has
// an overall limit, so this returns within it. Nothing when the user closed the splash first
// (the fetch is then cancelled and awaited, about a second at most).
std::optional<std::wstring> fetchFeedBehindSplash(CSplash& splash)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::wstring body;
    std::thread fetcher;
    try {
        fetcher = std::thread([&] {
            body = fetchDataFeed(&cancel);
            done = true;
        });
    } catch (const std::system_error&) {
        return fetchDataFeed(); // no thread to be had: fetch here, the splash waits unanswered
    }
    const bool waited = splash.WaitWhileShown([&] { return done.load(); });
    if (!waited)
        cancel = true;
    fetcher.join();
    if (!waited)
        return std::nullopt;
    return body;
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetResourceZip(L"resources.zip", false);
    if (FAILED(CoInitialize(nullptr))) {
        return 0;
    }
    {
        registerProgramBitmaps(); // the splash banner travels inside the program
        HBITMAP banner = LoadBitmap(instance, MAKEINTRESOURCE(kSplashBitmap));
        CSplash splash;
        splash.AttachBitmap(banner);
        splash.SetKeyColour(kSplashKeyColour);
        splash.Open();

        uid = installationId();
        const std::optional<std::wstring> body = fetchFeedBehindSplash(splash);
        if (body) {
            const bool feedRead = readDataFeed(*body);
            noteFeedUnreadable(!feedRead);
            splash.Dismiss();
            if (openMainWindow()) {
                if (feedRead) {
                    startOutboxDelivery(); // the server answers again: send what it missed
                }
                CPaintManagerUI::MessageLoop();
            }
        }
        // A prediction still running must not see AppState or its exchange torn down: end now.
        endProcessIfWorkersRun(0);
        CoUninitialize();
    }
    return 0;
}
