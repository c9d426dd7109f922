// The real program as a native Wayland client of a headless weston run by this test, against a
// data server run by this test: the splash's shape, the main window placed by the compositor
// under the desktop entry's app id, a prediction that appears and is uploaded, the help and
// statistics windows transient for the main window and above it, and the ways a window closes.
// The compositor has no input devices: input reaches the program through the harness's input
// pipe, as the Qt events real input becomes.
#include "KnownFeed.h"
#include "MainWindowChecks.h"
#include "WestonDisplay.h"

#include "core/InstallationId.h"
#include "tests/support/FreePort.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

namespace {
using namespace std::chrono_literals;
using namespace e2e;

const std::string kMain = "Quorvel 14";
const std::string kHelp = "常见问答";
const std::string kStats = "号码统计";

class ProgramOnWayland : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CLocalHttpServer::ClearProxyVariables(); }
    void SetUp() override
    {
        std::string missing;
        if (!haveWestonTools(missing)) {
            GTEST_SKIP() << "not installed: " << missing;
        }
        weston = std::make_unique<CWestonDisplay>();
        ASSERT_TRUE(weston->Running()) << "weston's headless compositor did not start";
        ASSERT_TRUE(input.Open()) << "no input pipe";
    }

    std::unique_ptr<CChildProcess> StartProgram(const std::string& serverUrl)
    {
        return std::make_unique<CChildProcess>(
            std::vector<std::string>{QUORVEL_BIN_DIR "/quorvel-e2e-harness", serverUrl, input.Path()},
            programEnvironment(weston->Environment()), QUORVEL_BIN_DIR);
    }

    // The mapped window titled `title`, once the compositor shows it.
    std::optional<CToplevel> Window(const std::string& title, std::chrono::milliseconds limit = 60s)
    {
        return waitFor([&] { return weston->FindWindow(title); }, limit);
    }

    bool Gone(const std::string& title)
    {
        return waitFor([&] { return !weston->FindWindow(title); }, 10s);
    }

    // Whether `upper` lies above `lower` in the compositor's stacking order.
    bool Above(const std::string& upper, const std::string& lower)
    {
        const std::vector<CToplevel> order = weston->Toplevels();
        auto at = [&](const std::string& title) {
            return std::find_if(order.begin(), order.end(), [&](const CToplevel& t) { return t.title == title; });
        };
        return at(upper) != order.end() && at(lower) != order.end() && at(upper) < at(lower);
    }

    // A modal window opened from the main window: the compositor got it as the main window's
    // child, shows it above the main window, under the program's app id.
    void ExpectModalOverMain(const std::string& title)
    {
        const auto modal = Window(title, 20s);
        ASSERT_TRUE(modal) << "no window titled " << title;
        EXPECT_EQ(modal->appId, QUORVEL_APP_ID);
        EXPECT_TRUE(waitFor([&] { return !weston->ParentTitleOf(title).empty(); }, 5s));
        EXPECT_EQ(weston->ParentTitleOf(title), kMain) << title << " is not transient for the main window";
        EXPECT_TRUE(waitFor([&] { return Above(title, kMain); }, 5s)) << title << " is not above the main window";
    }

    // Whether the pixel at (x, y) of the shot is the shell's background, that is, not the window's.
    bool seeThrough(const CShot& shot, int x, int y) const { return near(shot.Pixel(x, y), weston->Background(), 6); }

    // A screenshot once `shows` holds for it; the last one taken when it has not within `limit`.
    template <typename Shows>
    CShot ShotOnce(const std::string& name, Shows shows, std::chrono::milliseconds limit = 10s)
    {
        CShot shot;
        waitFor(
            [&] {
                shot = weston->Screenshot(name);
                return !shot.Empty() && shows(shot);
            },
            limit);
        return shot;
    }

    // Clicks the main window at (x, y) until the window titled `opens` shows: a click that comes
    // while the main window is still disabled by the modal window that just closed is lost. Once
    // one is taken, the modal window it opens disables the main window and later clicks are lost.
    bool ClickUntilShown(int x, int y, const std::string& opens)
    {
        return waitFor(
            [&] {
                input.Click(kMain, x, y);
                return Window(opens, 2s).has_value();
            },
            20s);
    }

    // Sends `ask` (a click or a close request) until the program ends; its exit code, or nothing
    // when it has not ended within 30 s.
    template <typename Ask>
    std::optional<int> AskUntilExit(CChildProcess& program, Ask ask)
    {
        return waitFor(
            [&] {
                ask();
                return program.WaitForExit(2s);
            },
            30s);
    }

    std::unique_ptr<CWestonDisplay> weston;
    CInputPipe input;
    CPrivateStateHome stateHome; // the program's outbox, empty at the start of each test
};

} // namespace

TEST_F(ProgramOnWayland, SplashThenFeedThenPredictionThenModalWindowsThenCloseByTheCompositor)
{
    CFeedServer feed;
    auto program = StartProgram(feed.BaseUrl());

    // While the server holds the feed back, only the splash is up, cut to its picture's shape.
    ASSERT_TRUE(feed.WaitForFeedRequest(60s)) << program->ErrorText();
    const auto splash = Window("Banner", 10s);
    ASSERT_TRUE(splash) << "no splash window while the feed loads";
    EXPECT_FALSE(weston->FindWindow(kMain));
    EXPECT_EQ(splash->appId, QUORVEL_APP_ID);
    const CGeometry banner = splash->geometry;
    EXPECT_EQ(banner.width, 460);
    EXPECT_EQ(banner.height, 160);
    const CShot splashShot =
        ShotOnce("splash", [&](const CShot& s) { return !seeThrough(s, banner.x + 230, banner.y + 80); });
    ASSERT_FALSE(splashShot.Empty());
    EXPECT_FALSE(seeThrough(splashShot, banner.x + 230, banner.y + 80)) << "the banner is painted";
    EXPECT_TRUE(seeThrough(splashShot, banner.x + 1, banner.y + 1)) << "the key colour is see-through";

    // The main window, placed by the compositor wholly on the output, corners cut round.
    feed.Release();
    const auto main = Window(kMain);
    ASSERT_TRUE(main) << "the main window never appeared\n" << program->ErrorText();
    EXPECT_EQ(main->appId, QUORVEL_APP_ID) << "the task bar would not find the desktop entry";
    const CGeometry window = main->geometry;
    EXPECT_EQ(window.width, 704);
    EXPECT_EQ(window.height, 520);
    EXPECT_GE(window.x, 0);
    EXPECT_GE(window.y, 0);
    EXPECT_LE(window.x + window.width, 1280);
    EXPECT_LE(window.y + window.height, 800);
    EXPECT_TRUE(Gone("Banner")) << "the splash is gone";
    const CShot shot = ShotOnce("main-window", [&](const CShot& s) {
        const CCellCount cells = newestDrawCells(s, window);
        return cells.red + cells.blue > 0; // the feed's draws painted
    });
    ASSERT_FALSE(shot.Empty());
    EXPECT_TRUE(seeThrough(shot, window.x, window.y)) << "the top-left corner is round";
    EXPECT_TRUE(seeThrough(shot, window.x + window.width - 1, window.y + window.height - 1));
    EXPECT_FALSE(seeThrough(shot, window.x + 14, window.y + 14));
    const CCellCount drawn = newestDrawCells(shot, window);
    EXPECT_EQ(drawn.red, 6) << "the newest draw's reds in the chart";
    EXPECT_EQ(drawn.blue, 1);
    EXPECT_EQ(predictionRowReds(shot, window, 1), 0) << "no predictions yet";

    input.Click(kMain, kPredictX, kPredictY);
    const auto upload = feed.WaitForUpload(600s);
    ASSERT_TRUE(upload) << "no upload after the predict button\n" << program->ErrorText();
    // The installation's owner secret goes last.
    const std::regex body(
        R"(day=(\d{8})&uid=(-?\d+)&draw=14082&exports=((\d\d,){6}\d\d\|){5}&secret=[0-9a-f]{64})");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(*upload, parts, body)) << *upload;
    EXPECT_EQ(parts[2].str(), std::to_string(installationId()));
    const CShot after = ShotOnce("after-prediction",
                                 [&](const CShot& s) { return predictionRowReds(s, window, 5) > 10; });
    for (int line = 1; line <= 5; ++line) {
        EXPECT_GT(predictionRowReds(after, window, line), 10) << "prediction row " << line;
    }
    EXPECT_EQ(predictionRowReds(after, window, 6), 0);
    EXPECT_EQ(feed.UploadCount(), 1u);

    // The help window: a child of the main window above it; its own close button closes it.
    input.Click(kMain, kHelpX, kHelpY);
    ExpectModalOverMain(kHelp);
    input.Click(kHelp, kHelpCloseX, kHelpCloseY);
    EXPECT_TRUE(Gone(kHelp)) << "the help window's close button did not close it";

    // The statistics window likewise; Esc closes it.
    ASSERT_TRUE(ClickUntilShown(kStatsX, kStatsY, kStats)) << "no window titled " << kStats;
    ExpectModalOverMain(kStats);
    input.PressEscape(kStats);
    EXPECT_TRUE(Gone(kStats)) << "Esc did not close the statistics window";

    // The compositor's close request on the main window ends the program as its close button does.
    const auto code = AskUntilExit(*program, [&] { input.Close(kMain); });
    ASSERT_TRUE(code) << "the compositor's close request did not end the program";
    EXPECT_EQ(*code, 0) << program->ErrorText();
    EXPECT_EQ(feed.UploadCount(), 1u);
}

// No server: the main window comes up empty; the compositor's close request on the statistics
// window closes only that window, and the main window's close button ends the program.
TEST_F(ProgramOnWayland, UnreachableServerOpensAnEmptyWindowThatClosesCleanly)
{
    const int closedPort = freeClosedPort();
    ASSERT_GT(closedPort, 0);
    auto program = StartProgram("http://127.0.0.1:" + std::to_string(closedPort));
    const auto main = Window(kMain);
    ASSERT_TRUE(main) << program->ErrorText();
    const CGeometry window = main->geometry;
    // The chart's grid painted: its first horizontal fine line.
    const CShot shot = ShotOnce("unreachable", [&](const CShot& s) {
        return near(s.Pixel(window.x + kCanvasLeft + 3, window.y + kCanvasTop + 7), kFineLine, 6);
    });
    ASSERT_FALSE(shot.Empty());
    const CCellCount drawn = newestDrawCells(shot, main->geometry);
    EXPECT_EQ(drawn.red + drawn.blue, 0) << "no draws without a feed";

    input.Click(kMain, kStatsX, kStatsY);
    ExpectModalOverMain(kStats);
    input.Close(kStats);
    EXPECT_TRUE(Gone(kStats)) << "the compositor's close request did not close the statistics window";
    EXPECT_TRUE(weston->FindWindow(kMain)) << "the main window went with it";

    const auto code = AskUntilExit(*program, [&] { input.Click(kMain, kCloseX, kCloseY); });
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0) << program->ErrorText();
}
