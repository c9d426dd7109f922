// The real program under Xvfb against a data server run by this test: splash while the feed is
// held back, the main window with the feed's draws, a prediction that appears and is uploaded,
// and a clean exit; and a start with the server unreachable.
#include "XDisplay.h"

#include "canvas/CanvasLayout.h"
#include "canvas/TrendChartGeometry.h"
#include "core/AppState.h"
#include "core/InstallationId.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

namespace {
using namespace std::chrono_literals;
using frames_test::CChildProcess;

// Where the layout puts the canvas and the buttons, in client coordinates.
constexpr int kCanvasLeft = 8;
constexpr int kCanvasTop = 46;
constexpr int kPredictX = 62, kPredictY = 497;
constexpr int kCloseX = 680, kCloseY = 19;

constexpr unsigned kRedCell = 0xFF5050;
constexpr unsigned kBlueCell = 0x54C0C0;
constexpr unsigned kCanvasBack = 0x16191E;

// Wednesday 16 July 2014, 12:00 UTC: the next draw after 14081 is 14082.
constexpr long long kServerTime = 1405512000;
const DrawRecord kNewest{14081, 3, 7, 12, 19, 25, 31, 9};

// A hundred draws, newest first: the fixed newest one, then a repeatable mix.
std::vector<DrawRecord> knownDraws()
{
    std::vector<DrawRecord> draws{kNewest};
    unsigned state = 20140716;
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(range)) + 1;
    };
    for (int i = 1; i < 100; ++i) {
        std::array<bool, 34> taken{};
        std::vector<int> reds;
        while (reds.size() < 6) {
            const int r = next(33);
            if (!taken[static_cast<std::size_t>(r)]) {
                taken[static_cast<std::size_t>(r)] = true;
                reds.push_back(r);
            }
        }
        std::sort(reds.begin(), reds.end());
        draws.push_back({kNewest[0] - i, reds[0], reds[1], reds[2], reds[3], reds[4], reds[5], next(16)});
    }
    return draws;
}

std::string feedDocument(const std::string& selfUrl)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml><servinfo><servtime>" +
                      std::to_string(kServerTime) + "</servtime></servinfo><lottodata><pool>523456789</pool>";
    const auto draws = knownDraws();
    for (std::size_t i = 0; i < draws.size(); ++i) {
        xml += "<winner><draw>" + std::to_string(draws[i][0]) + "</draw><winners>" + std::to_string(i % 7) +
               "</winners><bonus>" + std::to_string(5000000 + 10000 * static_cast<int>(i)) +
               "</bonus><openday>20140715</openday></winner>";
    }
    for (const DrawRecord& d : draws) {
        xml += "<data><draw>" + std::to_string(d[0]) + "</draw>";
        for (int k = 1; k <= 6; ++k) {
            xml += "<redball" + std::to_string(k) + ">" + std::to_string(d[static_cast<std::size_t>(k)]) +
                   "</redball" + std::to_string(k) + ">";
        }
        xml += "<blueball>" + std::to_string(d[7]) + "</blueball></data>";
    }
    xml += "</lottodata><advert><poster><build>140300</build><msg>Quorvel 15 已发布，点击了解</msg><url>" +
           selfUrl + "/donate.html</url></poster></advert></xml>";
    return xml;
}

// The data server of the test: holds the feed back until released, records the uploads.
class CFeedServer {
public:
    CFeedServer()
    {
        server.Get(R"(/index.php/Index/list_data14/uid/(-?\d+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       std::unique_lock lock(mutex);
                       feedAsked = true;
                       askedUid = req.matches[1];
                       changed.notify_all();
                       changed.wait_for(lock, 30s, [this] { return released; });
                       res.set_content(feedDocument(BaseUrl()), "text/xml; charset=utf-8");
                   });
        server.Post("/Post/post_exports2", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            uploads.push_back(req.body);
            changed.notify_all();
            res.set_content("ok", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~CFeedServer()
    {
        Release();
        server.stop();
        thread.join();
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
    void Release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool WaitForFeedRequest(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [this] { return feedAsked; });
    }
    std::optional<std::string> WaitForUpload(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, limit, [this] { return !uploads.empty(); })) {
            return std::nullopt;
        }
        return uploads.front();
    }
    std::size_t UploadCount()
    {
        std::lock_guard lock(mutex);
        return uploads.size();
    }
    std::string AskedUid()
    {
        std::lock_guard lock(mutex);
        return askedUid;
    }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool feedAsked = false;
    std::string askedUid;
    std::vector<std::string> uploads;
};

template <typename Find>
auto waitFor(Find find, std::chrono::milliseconds limit) -> decltype(find())
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto found = find()) {
            return found;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return find();
        }
        std::this_thread::sleep_for(100ms);
    }
}

bool near(unsigned pixel, unsigned colour, int tolerance = 8)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF),
                  b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

// Pixels of red text (the reds of a table row) inside a rectangle of the screen.
int redTextPixels(const e2e::CShot& shot, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const unsigned p = shot.Pixel(x, y);
            count += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 130 && (p & 0xFF) < 130;
        }
    }
    return count;
}

// A port nobody listens on: bound to find a free one, then closed again.
int freeClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(s);
    return port;
}

class ProgramEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
    }
    void SetUp() override
    {
        if (!e2e::haveDisplayTools()) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        }
        x = std::make_unique<e2e::CXDisplay>();
        ASSERT_TRUE(x->Running()) << "no free X display";
        x->MoveMouse(2, 2); // away from where the window will be
    }

    std::unique_ptr<CChildProcess> StartProgram(const std::string& serverUrl)
    {
        return std::make_unique<CChildProcess>(
            std::vector<std::string>{QUORVEL_BIN_DIR "/quorvel-e2e-harness", serverUrl},
            std::vector<std::string>{x->Environment(), "QT_QPA_PLATFORM=xcb"}, QUORVEL_BIN_DIR);
    }

    e2e::CGeometry MainWindow()
    {
        const auto id = waitFor([this] { return x->FindWindow("Quorvel 14"); }, 60s);
        EXPECT_TRUE(id) << "the main window never appeared";
        const auto g = id ? x->Geometry(*id) : std::nullopt;
        return g.value_or(e2e::CGeometry{});
    }

    std::unique_ptr<e2e::CXDisplay> x;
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
    auto cellCentre = [&](int column) {
        const CPixelRect cell = cellFillRect(0, column);
        return shot.Pixel(window.x + kCanvasLeft + cell.left + 3, window.y + kCanvasTop + cell.top + 3);
    };
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(near(cellCentre(columnOfRed(kNewest[static_cast<std::size_t>(k)])), kRedCell))
            << "red " << kNewest[static_cast<std::size_t>(k)];
    }
    EXPECT_TRUE(near(cellCentre(columnOfBlue(kNewest[7])), kBlueCell));
    EXPECT_TRUE(near(cellCentre(columnOfRed(1)), kCanvasBack)) << "red 1 was not drawn";
    EXPECT_TRUE(near(cellCentre(columnOfBlue(1)), kCanvasBack));

    const int panelLeft = window.x + kCanvasLeft;
    const int panelTop = window.y + kCanvasTop + canvasLayout::historyPanelRect.top;
    auto rowReds = [&](const e2e::CShot& s, int line) {
        return redTextPixels(s, panelLeft + 465, panelTop + 16 * line, panelLeft + 555,
                             panelTop + 16 * line + 16);
    };
    EXPECT_EQ(rowReds(shot, 1), 0) << "no predictions yet";

    const auto started = std::chrono::steady_clock::now();
    x->Click(window.x + kPredictX, window.y + kPredictY);
    const auto upload = feed.WaitForUpload(600s);
    ASSERT_TRUE(upload) << "no upload after the predict button";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("five prediction passes and the upload took %.1f s\n", seconds);
    const std::regex body(R"(day=(\d{8})&uid=(-?\d+)&draw=14082&exports=((\d\d,){6}\d\d\|){5})");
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
    ASSERT_GT(closedPort, 0);
    auto program = StartProgram("http://127.0.0.1:" + std::to_string(closedPort));
    const e2e::CGeometry window = MainWindow();
    ASSERT_GT(window.width, 0) << program->ErrorText();
    std::this_thread::sleep_for(1500ms);
    const e2e::CShot shot = x->Screenshot("unreachable");
    ASSERT_FALSE(shot.Empty());
    int drawnCells = 0;
    for (int column = 0; column < trendChart::columns; ++column) {
        const CPixelRect cell = cellFillRect(0, column);
        const unsigned p =
            shot.Pixel(window.x + kCanvasLeft + cell.left + 3, window.y + kCanvasTop + cell.top + 3);
        drawnCells += near(p, kRedCell) || near(p, kBlueCell);
    }
    EXPECT_EQ(drawnCells, 0) << "no draws without a feed";
    x->Click(window.x + kCloseX, window.y + kCloseY);
    const auto code = program->WaitForExit(30s);
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0);
}
