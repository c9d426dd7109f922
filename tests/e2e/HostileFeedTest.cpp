// The real program under Xvfb against servers that misbehave: the splash never holds it more than
// the fetch's overall limit, what can be read is shown, a failure is said on the notice line, and
// closing (the main window, or the splash before the feed came) ends it with 0.
#include "KnownFeed.h"
#include "MainWindowChecks.h"
#include "XDisplay.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

namespace {
using namespace std::chrono_literals;
using namespace e2e;

// Where the notice line's text is painted (its button, in client coordinates) and its colour.
constexpr int kNoticeLeft = 336, kNoticeTop = 481, kNoticeRight = 696, kNoticeBottom = 513;

enum class Misbehaviour {
    dribble,     // the feed, one byte a second
    silence,     // the connection is taken, no answer ever comes
    invalidByte, // the whole feed, with one byte that is not UTF-8 in a draw's element
    oversized,   // a body past the largest the program takes
};

// A data server that misbehaves in one way for every feed request.
class CHostileServer {
public:
    explicit CHostileServer(Misbehaviour how)
    {
        http.server.Get(R"(/index.php/Index/list_data14/uid/(-?\d+))",
                        [this, how](const httplib::Request&, httplib::Response& res) { Answer(how, res); });
        http.Start();
    }
    ~CHostileServer()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        http.Stop();
    }
    std::string BaseUrl() const { return http.Url(); }
    // The first feed request's arrival, once one came.
    std::optional<std::chrono::steady_clock::time_point> FirstRequest()
    {
        std::lock_guard lock(mutex);
        return firstRequest;
    }

private:
    // Waits for `d` or until the server stops; false when it stops.
    bool Pause(std::chrono::milliseconds d)
    {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, d, [this] { return stopping; });
    }

    void Answer(Misbehaviour how, httplib::Response& res)
    {
        {
            std::lock_guard lock(mutex);
            if (!firstRequest)
                firstRequest = std::chrono::steady_clock::now();
        }
        const std::string feed = feedDocument(BaseUrl());
        switch (how) {
        case Misbehaviour::dribble:
            res.set_chunked_content_provider("text/xml; charset=utf-8",
                                             [this, feed](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= feed.size() || !Pause(1s))
                                                     return false;
                                                 return sink.write(feed.data() + offset, 1);
                                             });
            break;
        case Misbehaviour::silence:
            Pause(120s);
            break;
        case Misbehaviour::invalidByte: {
            std::string broken = feed;
            const std::size_t at = broken.find("<data><draw>") + 6;
            broken.insert(at, "\xFF");
            res.set_content(broken, "text/xml; charset=utf-8");
            break;
        }
        case Misbehaviour::oversized:
            res.set_content_provider((65u << 20) + feed.size(), "text/xml; charset=utf-8",
                                     [feed](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         static const std::string blanks(1 << 16, ' ');
                                         if (offset < feed.size())
                                             return sink.write(feed.data() + offset, feed.size() - offset);
                                         return sink.write(blanks.data(), blanks.size());
                                     });
            break;
        }
    }

    CLocalHttpServer http;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::optional<std::chrono::steady_clock::time_point> firstRequest;
};

// Pixels of the notice line's text colour (a warm yellow) inside its button.
int noticeTextPixels(const CShot& shot, const CGeometry& window)
{
    int count = 0;
    for (int y = window.y + kNoticeTop; y < window.y + kNoticeBottom; ++y) {
        for (int x = window.x + kNoticeLeft; x < window.x + kNoticeRight; ++x) {
            const unsigned p = shot.Pixel(x, y);
            count += ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) > 110 && (p & 0xFF) < 110;
        }
    }
    return count;
}

struct CHostileCase {
    const char* name;
    Misbehaviour how;
    bool drawsShown; // what could be read is on screen
};

void PrintTo(const CHostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileFeed : public ::testing::TestWithParam<CHostileCase> {
protected:
    static void SetUpTestSuite() { CLocalHttpServer::ClearProxyVariables(); }
    void SetUp() override
    {
        if (!haveDisplayTools()) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        }
        x = std::make_unique<CXDisplay>();
        ASSERT_TRUE(x->Running()) << "no free X display";
        x->MoveMouse(2, 2);
    }
    std::unique_ptr<CChildProcess> StartProgram(const std::string& serverUrl)
    {
        return std::make_unique<CChildProcess>(
            std::vector<std::string>{QUORVEL_BIN_DIR "/quorvel-e2e-harness", serverUrl},
            programEnvironment(*x), QUORVEL_BIN_DIR);
    }

    std::unique_ptr<CXDisplay> x;
    CPrivateStateHome stateHome;
};

TEST_P(HostileFeed, TheMainWindowComesWithinTheLimitShowsWhatCouldBeReadAndClosesWithZero)
{
    const CHostileCase& c = GetParam();
    CHostileServer server(c.how);
    auto program = StartProgram(server.BaseUrl());
    const auto id = waitFor([this] { return x->FindWindow("Quorvel 14"); }, 60s);
    ASSERT_TRUE(id) << "the main window never came: " << program->ErrorText();
    const auto asked = server.FirstRequest();
    ASSERT_TRUE(asked) << "the program never asked for the feed";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *asked).count();
    std::printf("%s: the main window came %.1f s after the feed request\n", c.name, seconds);
    // The fetch gives up at 20 s; the rest is room for a loaded machine to open the window.
    EXPECT_LT(seconds, 28.0) << "the splash held the program past the fetch's overall limit";
    EXPECT_TRUE(waitFor([this] { return !x->FindWindow("Banner"); }, 5s)) << "the splash is gone";

    const auto window = x->Geometry(*id);
    ASSERT_TRUE(window);
    std::this_thread::sleep_for(2500ms); // the first notice tick has painted
    const CShot shot = x->Screenshot(std::string("hostile-") + c.name);
    ASSERT_FALSE(shot.Empty());
    const CCellCount cells = newestDrawCells(shot, *window);
    if (c.drawsShown) {
        EXPECT_EQ(cells.red, 6) << "the draws around the bad byte are read";
        EXPECT_EQ(cells.blue, 1);
    } else {
        EXPECT_EQ(cells.red + cells.blue, 0) << "nothing was read";
    }
    // Unread: the program's own notice; read: the feed's notice. Either way the line says something.
    EXPECT_GT(noticeTextPixels(shot, *window), 20) << "the notice line is empty";

    x->Click(window->x + kCloseX, window->y + kCloseY);
    const auto code = program->WaitForExit(30s);
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0) << program->ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileFeed,
                         ::testing::Values(CHostileCase{"dribbled-body", Misbehaviour::dribble, false},
                                           CHostileCase{"never-answering", Misbehaviour::silence, false},
                                           CHostileCase{"one-invalid-byte", Misbehaviour::invalidByte, true},
                                           CHostileCase{"oversized-body", Misbehaviour::oversized, false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 ch = ch == '-' ? '_' : ch;
                             return name;
                         });

// The user gives up waiting: the window manager's close on the splash ends the program with 0.
TEST_F(HostileFeed, ClosingTheSplashEndsTheProgramWithZero)
{
    CHostileServer server(Misbehaviour::silence);
    auto program = StartProgram(server.BaseUrl());
    const auto splash = waitFor([this] { return x->FindWindow("Banner"); }, 60s);
    ASSERT_TRUE(splash) << "no splash: " << program->ErrorText();
    ASSERT_TRUE(waitFor([&] { return server.FirstRequest().has_value(); }, 30s));
    std::this_thread::sleep_for(500ms);
    const auto shown = x->FindWindow("Banner");
    ASSERT_TRUE(shown);
    x->Close(*shown);
    const std::optional<int> code = program->WaitForExit(10s);
    ASSERT_TRUE(code) << "the program went on after its splash was closed: " << program->ErrorText();
    EXPECT_EQ(*code, 0) << program->ErrorText();
    EXPECT_FALSE(x->FindWindow("Quorvel 14")) << "no main window after the user gave up";
}

} // namespace
