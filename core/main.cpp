// The program's entry point: splash window while the feed loads, then the main window and the
// message loop; exit code 0 on every path but two: --help and --version are answered without a
// window (0), and a program without its layout archive says so and ends with 1. Closing the
// splash before the feed came ends the program with 0.
#include "core/AppState.h"
#include "core/InstallationId.h"
#include "core/ProgramOptions.h"
#include "core/WideText.h"
#include "frames/CLottoFrameWnd.h"
#include "frames/CSplash.h"
#include "frames/LocalNotices.h"
#include "platform/dui/DirectUI.h"
#include "platform/win/Application.h"
#include "predict/PredictionRequests.h"
#include "predict/UnsentPredictions.h"
#include "resources/ProgramBitmaps.h"
#include "server/FeedReader.h"
#include "server/HttpExchange.h"

#include <atomic>
#include <cstdio>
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

// Whether the layout archive beside the program can be read: without it every window is empty.
bool layoutsReadable()
{
    std::string bytes;
    return CPaintManagerUI::ReadResourceFile(L"quorvel.xml", bytes);
}

int reportMissingLayouts()
{
    const std::wstring path = CPaintManagerUI::GetResourceZip().GetData();
    std::fprintf(stderr,
                 "quorvel: cannot read the window layouts from %s (missing or damaged); reinstall Quorvel\n",
                 utf8FromWide(path).c_str());
    const std::wstring text = L"找不到程序的界面文件，请重新安装 Quorvel。\n"
                              L"Quorvel cannot read its window layouts; please reinstall it.\n\n" +
                              path;
    MessageBox(nullptr, text.c_str(), L"Quorvel", MB_OK | MB_ICONERROR);
    return 1;
}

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
std::optional<std::string> fetchFeedBehindSplash(CSplash& splash)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::string body;
    std::thread fetcher;
    try {
        fetcher = std::thread([&] {
            body = fetchDataFeedUtf8(&cancel);
            done = true;
            splash.Wake(); // the splash goes as soon as the feed is in
        });
    } catch (const std::system_error&) {
        return fetchDataFeedUtf8(); // no thread to be had: fetch here, the splash waits unanswered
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

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    if (const std::optional<int> answered = answerProgramOptions(commandLine, stdout)) {
        return *answered;
    }
    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetResourceZip(L"resources.zip", false);
    if (!layoutsReadable()) {
        return reportMissingLayouts();
    }
    if (FAILED(CoInitialize(nullptr))) {
        return 0;
    }
    {
        // The HTTP library loads on a thread of its own while the splash is made and painted, so
        // that the feed's fetch does not wait for it. Qt is started first: its start sets the
        // locale and may change the environment, which no other thread may read meanwhile.
        ensureApplication();
        std::thread preparing;
        try {
            preparing = std::thread(prepareHttpExchanges);
        } catch (const std::system_error&) {
            // the fetch opens it itself
        }
        registerProgramBitmaps(); // the splash banner travels inside the program
        HBITMAP banner = LoadBitmap(instance, MAKEINTRESOURCE(kSplashBitmap));
        CSplash splash;
        splash.AttachBitmap(banner);
        splash.SetKeyColour(kSplashKeyColour);
        splash.Open();

        uid = installationId();
        std::optional<std::string> body = fetchFeedBehindSplash(splash);
        if (preparing.joinable())
            preparing.join(); // done by now: the fetch needed it
        if (body) {
            CFeedReading reading;
            const bool feedRead = readDataFeed(std::move(*body), &reading);
            noteFeedUnreadable(!feedRead);
            noteFeedRecordsLeftOut(reading.recordsLeftOut > 0);
            listUnsentPredictions(); // what the server has not got yet is listed all the same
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
