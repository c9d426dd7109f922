// The program's modal windows under a window manager (openbox on Xvfb), opened and closed many
// times in a row, before and while a prediction trains: every one comes on screen (mapped,
// managed: it has WM_STATE) and goes again, and the main window is usable afterwards. Without a
// window manager a lost map request cannot happen; with one, a window that is mapped, unmapped
// and mapped again at once (as a shown window turned into a dialog was) now and then stays
// unmapped for good behind a disabled main window.
#include "KnownFeed.h"
#include "MainWindowChecks.h"
#include "XDisplay.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {
using namespace std::chrono_literals;
using namespace e2e;

struct CModalButton {
    const char* title; // the modal window's name
    int x, y;          // its button on the main window, client coordinates
};

constexpr CModalButton kStatistics{"号码统计", kStatsX, kStatsY};
constexpr CModalButton kHelp{"常见问答", kHelpX, kHelpY};

// What the program says on its standard error when a modal window had to be shown again.
constexpr const char* kShownAgain = "was not on screen; shown again";

class ModalWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CLocalHttpServer::ClearProxyVariables(); }
    void SetUp() override
    {
        if (!haveDisplayTools())
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        if (!haveWindowManager())
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
        x = std::make_unique<CXDisplay>();
        ASSERT_TRUE(x->Running()) << "no free X display";
        ASSERT_TRUE(x->StartWindowManager()) << "openbox did not come up";
        x->MoveMouse(2, 2);
    }

    // Opens the modal window by its button and closes it with Esc; false when it never came on
    // screen. `seconds` gets how long it took to come.
    bool OpenAndClose(const CGeometry& main, const CModalButton& modal, double& seconds)
    {
        const auto clicked = std::chrono::steady_clock::now();
        x->Click(main.x + modal.x, main.y + modal.y);
        const auto id = waitFor(
            [&]() -> std::optional<std::string> {
                const auto found = x->FindWindow(modal.title);
                if (found && x->Viewable(*found) && !x->Property(*found, "WM_STATE").empty())
                    return found;
                return std::nullopt;
            },
            10s);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
        if (!id)
            return false;
        x->PressKey(*id, "Escape");
        EXPECT_TRUE(waitFor([&] { return !x->FindWindow(modal.title); }, 10s)) << modal.title << " did not close";
        return true;
    }

    // The program against `feed`, answered at once, with its main window on screen: the process
    // in `started`, the window's place in `mainWindow`.
    void StartProgram(CFeedServer& feed)
    {
        feed.Release();
        started = std::make_unique<CChildProcess>(
            std::vector<std::string>{QUORVEL_BIN_DIR "/quorvel-e2e-harness", feed.BaseUrl()}, programEnvironment(*x),
            QUORVEL_BIN_DIR);
        const auto mainId = waitFor([this] { return x->FindWindow("Quorvel 14"); }, 60s);
        ASSERT_TRUE(mainId) << "the main window never appeared: " << started->ErrorText();
        ASSERT_TRUE(waitFor([&] { return x->Viewable(*mainId); }, 10s));
        // Managed by the window manager (it has WM_STATE) and in its place: the same geometry
        // twice in a row.
        std::optional<CGeometry> last;
        mainWindow = waitFor(
            [&]() -> std::optional<CGeometry> {
                const auto now =
                    x->Property(*mainId, "WM_STATE").empty() ? std::nullopt : x->Geometry(*mainId);
                const bool settled = now && last && now->x == last->x && now->y == last->y &&
                                     now->width == last->width && now->height == last->height;
                last = now;
                return settled ? now : std::nullopt;
            },
            10s);
        ASSERT_TRUE(mainWindow) << "the main window was not managed by the window manager";
    }

    // Clicks the main window's close button until the program ends: a click that comes while the
    // main window is still disabled by the modal window that just closed is lost. Its exit code,
    // or nothing when it has not ended within 30 s.
    std::optional<int> CloseUntilExit()
    {
        return waitFor(
            [&] {
                x->Click(mainWindow->x + kCloseX, mainWindow->y + kCloseY);
                return started->WaitForExit(2s);
            },
            30s);
    }

    std::unique_ptr<CXDisplay> x;
    std::unique_ptr<CChildProcess> started; // ends before the display it runs on
    std::optional<CGeometry> mainWindow;
    CPrivateStateHome stateHome;
};

TEST_F(ModalWindows, EveryModalWindowComesOnScreenEveryTimeAlsoAfterAPrediction)
{
    CFeedServer feed;
    ASSERT_NO_FATAL_FAILURE(StartProgram(feed));
    CChildProcess& program = *started;
    const auto& main = mainWindow;

    int opened = 0;
    int missing = 0;
    double slowest = 0;
    auto round = [&](const CModalButton& modal, const char* when) {
        double seconds = 0;
        const bool shown = OpenAndClose(*main, modal, seconds);
        EXPECT_TRUE(shown) << modal.title << " " << when << ": created but never on screen";
        ++opened;
        missing += shown ? 0 : 1;
        slowest = std::max(slowest, seconds);
    };
    constexpr int kRounds = 15;
    for (int i = 0; i < kRounds; ++i) {
        round(kStatistics, "before a prediction");
        round(kHelp, "before a prediction");
    }
    // Right after 预测: the passes train on every core and their rows repaint the main window.
    x->Click(main->x + kPredictX, main->y + kPredictY);
    for (int i = 0; i < kRounds; ++i)
        round(i % 2 == 0 ? kStatistics : kHelp, "after a prediction");
    std::printf("%d modal windows opened under openbox, %d missing; the slowest came after %.2f s\n", opened,
                missing, slowest);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(program.ErrorText().find(kShownAgain), std::string::npos)
        << "each came at its first map request, without the watchdog: " << program.ErrorText();

    x->Click(main->x + kCloseX, main->y + kCloseY);
    const auto code = program.WaitForExit(30s);
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0) << program.ErrorText();
}

// The second line: a modal window that leaves the screen without being closed (here another
// client unmaps it, as a lost map request leaves it) is shown again, and the main window is
// never left disabled behind nothing.
TEST_F(ModalWindows, AModalWindowThatLeavesTheScreenIsShownAgain)
{
    CFeedServer feed;
    ASSERT_NO_FATAL_FAILURE(StartProgram(feed));
    CChildProcess& program = *started;
    const auto& main = mainWindow;
    x->Click(main->x + kStatistics.x, main->y + kStatistics.y);
    const auto stats = waitFor(
        [&]() -> std::optional<std::string> {
            const auto found = x->FindWindow(kStatistics.title);
            return found && x->Viewable(*found) ? found : std::nullopt;
        },
        10s);
    ASSERT_TRUE(stats) << "the statistics window never came";
    ASSERT_TRUE(waitFor([&] { return !x->Property(*stats, "WM_STATE").empty(); }, 10s))
        << "the window manager did not manage the statistics window";
    x->Unmap(*stats);
    ASSERT_TRUE(waitFor([&] { return !x->Viewable(*stats); }, 5s)) << "the window could not be unmapped";
    EXPECT_TRUE(waitFor([&] { return x->Viewable(*stats); }, 10s)) << "the window was not shown again";
    EXPECT_TRUE(waitFor([&] { return program.ErrorText().find(kShownAgain) != std::string::npos; }, 5s))
        << program.ErrorText();
    x->PressKey(*stats, "Escape");
    EXPECT_TRUE(waitFor([&] { return !x->FindWindow(kStatistics.title); }, 10s));
    const auto code = CloseUntilExit();
    ASSERT_TRUE(code) << "the main window did not take the close button afterwards";
    EXPECT_EQ(*code, 0) << program.ErrorText();
}

} // namespace
