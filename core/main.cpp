// The program's entry point: splash window while the feed loads, then the main window and the
// message loop; exit code 0 on every path.
#include "core/AppState.h"
#include "core/InstallationId.h"
#include "frames/CLottoFrameWnd.h"
#include "frames/CSplash.h"
#include "platform/dui/DirectUI.h"
#include "predict/PredictionRequests.h"
#include "resources/ProgramBitmaps.h"
#include "server/FeedReader.h"

#include <new>
#include <string>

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
        const std::wstring body = fetchDataFeed(); // blocks; only the splash is on screen
        readDataFeed(body);
        splash.Dismiss();

        if (openMainWindow()) {
            CPaintManagerUI::MessageLoop();
        }
        // A prediction still running must not see AppState or its exchange torn down: end now.
        endProcessIfWorkersRun(0);
        CoUninitialize();
    }
    return 0;
}
