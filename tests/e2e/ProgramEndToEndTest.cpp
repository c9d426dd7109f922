// The real program under Xvfb against a data server run by this test: splash while the feed is
// held back, the main window with the feed's draws, a prediction that appears and is uploaded,
// and a clean exit; and a start with the server unreachable.
#include "KnownFeed.h"
#include "MainWindowChecks.h"
#include "XDisplay.h"

#include "canvas/CanvasLayout.h"
#include "canvas/TrendChartGeometry.h"
#include "core/AppState.h"
#include "core/InstallationId.h"
#include "tests/support/FreePort.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

namespace {
using namespace std::chrono_literals;
using namespace e2e;

// Gives each test its own X display and state folder, while the program and the feed server are
// locals of the test body. Those locals are destroyed before the fixture, so the display outlives
// the program that draws on it.
class ProgramEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CLocalHttpServer::ClearProxyVariables(); }
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies use x
        // without checking it for null.
        if (!e2e::haveDisplayTools()) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        }
        x = std::make_unique<e2e::CXDisplay>();
        ASSERT_TRUE(x->Running()) << "no free X display";
        x->MoveMouse(2, 2); // away from where the window will be
    }

    std::unique_ptr<CChildProcess> StartProgram(const std::string& serverUrl)
    {
        // The harness gets the server's address as its argument, and programEnvironment points it
        // at this fixture's display, so SetUp must have created x.
        return std::make_unique<CChildProcess>(
            std::vector<std::string>{QUORVEL_BIN_DIR "/quorvel-e2e-harness", serverUrl},
            programEnvironment(*x), QUORVEL_BIN_DIR);
    }

    e2e::CGeometry MainWindow()
    {
        // A fatal assertion cannot stand in a function that returns a value, so a missing window
        // is recorded with EXPECT and answered with an all-zero geometry. A width of 0 is how
        // callers tell that there is no window to click on.
        const auto id = waitFor([this] { return x->FindWindow("Quorvel 14"); }, 60s);
        EXPECT_TRUE(id) << "the main window never appeared";
        const auto g = id ? x->Geometry(*id) : std::nullopt;
        return g.value_or(e2e::CGeometry{});
    }

    std::unique_ptr<e2e::CXDisplay> x;
    CPrivateStateHome stateHome; // the program's outbox, empty at the start of each test
};

} // namespace

TEST_F(ProgramEndToEnd, SplashThenFeedThenPredictionThenCleanExit)
{
    CFeedServer feed;
    auto program = StartProgram(feed.BaseUrl());

    // While the server holds the feed back, only the splash banner is up.
    ASSERT_TRUE(feed.WaitForFeedRequest(60s)) << program->ErrorText();
    const auto splash = waitFor([this] { return x->FindWindow("Banner"); }, 10s);
    ASSERT_TRUE(splash) << "no splash window while the feed loads";
    EXPECT_FALSE(x->FindWindow("Quorvel 14"));
    const auto banner = x->Geometry(*splash);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->width, 460);
    EXPECT_EQ(banner->height, 160);
    std::this_thread::sleep_for(500ms);
    const e2e::CShot splashShot = x->Screenshot("splash");
    ASSERT_FALSE(splashShot.Empty());
    const unsigned middle = splashShot.Pixel(banner->x + 230, banner->y + 80);
    EXPECT_NE(middle, 0x000000u) << "the banner is painted";
    EXPECT_NE(splashShot.Pixel(banner->x + 1, banner->y + 1), 0x808080u) << "the key colour is see-through";
    EXPECT_EQ(feed.AskedUid(), std::to_string(installationId()));

    feed.Release();
    const e2e::CGeometry window = MainWindow();
    EXPECT_EQ(window.width, 704);
    EXPECT_EQ(window.height, 520);
    EXPECT_TRUE(waitFor([this] { return !x->FindWindow("Banner"); }, 5s)) << "the splash is gone";
    std::this_thread::sleep_for(1500ms); // a tick repaints
    const e2e::CShot shot = x->Screenshot("main-window");
    ASSERT_FALSE(shot.Empty());

    // The newest draw's cells in the bottom row of the chart.
    auto cellCentre = [&](std::int64_t column) { return newestCell(shot, window, static_cast<int>(column)); };
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(near(cellCentre(columnOfRed(kNewest[static_cast<std::size_t>(k)])), kRedCell))
            << "red " << kNewest[static_cast<std::size_t>(k)];
    }
    EXPECT_TRUE(near(cellCentre(columnOfBlue(kNewest[7])), kBlueCell));
    EXPECT_TRUE(near(cellCentre(columnOfRed(1)), kCanvasBack)) << "red 1 was not drawn";
    EXPECT_TRUE(near(cellCentre(columnOfBlue(1)), kCanvasBack));

    auto rowReds = [&](const e2e::CShot& s, int line) { return predictionRowReds(s, window, line); };
    EXPECT_EQ(rowReds(shot, 1), 0) << "no predictions yet";

    const auto started = std::chrono::steady_clock::now();
    x->Click(window.x + kPredictX, window.y + kPredictY);
    const auto upload = feed.WaitForUpload(600s);
    ASSERT_TRUE(upload) << "no upload after the predict button";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("five prediction passes and the upload took %.1f s\n", seconds);
    // The installation's owner secret goes last.
    const std::regex body(
        R"(day=(\d{8})&uid=(-?\d+)&draw=14082&exports=((\d\d,){6}\d\d\|){5}&secret=[0-9a-f]{64})");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(*upload, parts, body)) << *upload;
    EXPECT_EQ(parts[2].str(), std::to_string(installationId()));

    std::this_thread::sleep_for(1500ms);
    const e2e::CShot after = x->Screenshot("after-prediction");
    for (int line = 1; line <= 5; ++line) {
        EXPECT_GT(rowReds(after, line), 10) << "prediction row " << line;
    }
    EXPECT_EQ(rowReds(after, 6), 0);
    EXPECT_EQ(feed.UploadCount(), 1u);

    x->Click(window.x + kCloseX, window.y + kCloseY);
    const auto code = program->WaitForExit(30s);
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0) << program->ErrorText();
}

TEST_F(ProgramEndToEnd, UnreachableServerOpensAnEmptyWindowThatClosesCleanly)
{
    const int closedPort = freeClosedPort();
    // A result of 0 or below counts as no port found, and the test stops before building an
    // address from it.
    ASSERT_GT(closedPort, 0);
    auto program = StartProgram("http://127.0.0.1:" + std::to_string(closedPort));
    const e2e::CGeometry window = MainWindow();
    ASSERT_GT(window.width, 0) << program->ErrorText();
    std::this_thread::sleep_for(1500ms);
    const e2e::CShot shot = x->Screenshot("unreachable");
    // The zero expected below depends on this check: an empty shot gives 0xFFFFFFFF for every
    // pixel, which is near neither cell colour, so the count would be 0 without any picture.
    ASSERT_FALSE(shot.Empty());
    const CCellCount drawn = newestDrawCells(shot, window);
    const int drawnCells = drawn.red + drawn.blue;
    EXPECT_EQ(drawnCells, 0) << "no draws without a feed";
    x->Click(window.x + kCloseX, window.y + kCloseY);
    const auto code = program->WaitForExit(30s);
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0);
}

// The close button while the five passes train: the program ends at once with exit code 0 and no
// sanitizer report; the passes' threads go with the process, the rows made wait in the outbox.
TEST_F(ProgramEndToEnd, CloseWhileThePassesTrainEndsAtOnce)
{
    CFeedServer feed;
    feed.Release();
    auto program = StartProgram(feed.BaseUrl());
    const e2e::CGeometry window = MainWindow();
    ASSERT_GT(window.width, 0) << program->ErrorText();
    std::this_thread::sleep_for(1500ms);
    x->Click(window.x + kPredictX, window.y + kPredictY);
    std::this_thread::sleep_for(100ms);
    const auto closing = std::chrono::steady_clock::now();
    x->Click(window.x + kCloseX, window.y + kCloseY);
    const auto code = program->WaitForExit(30s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    std::printf("closed during the passes: the process ended %.2f s after the click\n", seconds);
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0) << program->ErrorText();
    EXPECT_EQ(program->ErrorText().find("Sanitizer"), std::string::npos) << program->ErrorText();
    // The passes may have ended before the close came (they take well under a second here): then
    // the request was uploaded; otherwise the rows made wait in the outbox. Never both.
    std::size_t waiting = 0;
    const std::filesystem::path outbox = std::filesystem::path(stateHome.Path()) / "quorvel" / "outbox";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(outbox, error))
        waiting += entry.path().extension() == ".form";
    std::printf("closed during the passes: %zu upload(s) sent, %zu waiting\n", feed.UploadCount(), waiting);
    EXPECT_LE(feed.UploadCount() + waiting, 1u) << "one request, sent or kept, not both";
}

// The modal windows, each opened by its button: a dialog transient for the main window. The help
// window: the window manager keeps it above, and when the main window comes up over it anyway, a
// click on the disabled main window brings it back; its close button closes it. The statistics
// window ("统计"): Esc pressed on it closes it. The main window closes cleanly afterwards.
namespace {

struct CModalCase {
    const char* name;
    const char* title; // the task-list name
    int buttonX, buttonY;
    bool raisedByAClickOnTheOwner;
    bool closedByEsc; // else by its close button
};

const CModalCase modalCases[] = {
    {"help", "常见问答", kHelpX, kHelpY, true, false},
    {"statistics", "号码统计", kStatsX, kStatsY, false, true},
};

class ProgramModalWindow : public ProgramEndToEnd, public ::testing::WithParamInterface<CModalCase> {};

} // namespace

TEST_P(ProgramModalWindow, IsTransientForTheMainWindowAndCloses)
{
    const CModalCase& c = GetParam();
    CFeedServer feed;
    feed.Release();
    auto program = StartProgram(feed.BaseUrl());
    const e2e::CGeometry window = MainWindow();
    ASSERT_GT(window.width, 0) << program->ErrorText();
    const std::string mainId = x->FindWindow("Quorvel 14").value_or("");
    std::this_thread::sleep_for(500ms);
    x->Click(window.x + c.buttonX, window.y + c.buttonY);
    const auto modal = waitFor([&] { return x->FindWindow(c.title); }, 20s);
    ASSERT_TRUE(modal) << "no " << c.name << " window with its task-list name";

    char expected[64];
    std::snprintf(expected, sizeof expected, "window id # 0x%lx", std::stoul(mainId));
    EXPECT_EQ(x->Property(*modal, "WM_TRANSIENT_FOR"), expected);

    if (c.raisedByAClickOnTheOwner) {
        auto modalOnTop = [&] {
            const std::vector<std::string> order = x->StackingOrder();
            const auto h = std::find(order.begin(), order.end(), *modal);
            const auto m = std::find(order.begin(), order.end(), mainId);
            return h != order.end() && m != order.end() && h > m;
        };
        ASSERT_TRUE(waitFor(modalOnTop, 10s)) << "the " << c.name << " window opens above the main window";
        x->Raise(mainId);
        ASSERT_TRUE(waitFor([&] { return !modalOnTop(); }, 10s)) << "the main window was not raised";
        x->Click(window.x + 20, window.y + 20); // outside the modal window
        EXPECT_TRUE(waitFor(modalOnTop, 10s))
            << "the click on the disabled main window did not raise the " << c.name << " window";
    }

    if (c.closedByEsc) {
        x->PressKey(*modal, "Escape");
        EXPECT_TRUE(waitFor([&] { return !x->FindWindow(c.title); }, 10s)) << "Esc did not close it";
    } else {
        const auto g = x->Geometry(*modal);
        ASSERT_TRUE(g);
        x->Click(g->x + kHelpCloseX, g->y + kHelpCloseY);
        EXPECT_TRUE(waitFor([&] { return !x->FindWindow(c.title); }, 10s))
            << "the " << c.name << " window did not close";
    }
    std::this_thread::sleep_for(300ms);
    x->Click(window.x + kCloseX, window.y + kCloseY);
    const auto code = program->WaitForExit(30s);
    ASSERT_TRUE(code) << "the main window did not close after the " << c.name << " window";
    EXPECT_EQ(*code, 0) << program->ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Modal, ProgramModalWindow, ::testing::ValuesIn(modalCases),
                         [](const ::testing::TestParamInfo<CModalCase>& info) {
                             return std::string(info.param.name);
                         });
