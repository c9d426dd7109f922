// The input seam: clicks, Esc and the close request reach a window, named by its title, as the
// messages real input gives; from another thread too; a title no window has reaches nothing.
#include "platform/win/TestInput.h"
#include "platform/win/internal/CWindowHandle.h"
#include "tests/platform/WindowTestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A shown window titled `title` that records its messages.
struct CTitledWindow {
    explicit CTitledWindow(const char* title) : window(0, 100, 50, 200, 100)
    {
        win::hostWidget(window.hwnd)->setWindowTitle(QString::fromUtf8(title));
    }
    CRecordingWindow window;
};

bool heard(const CRecordingWindow& w, UINT msg)
{
    return !w.Only(msg).empty();
}

TEST(TestInput, EachKindOfInputBecomesItsMessages)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> deliver;
        UINT expected;      // the message it must give
        WPARAM expectedArg; // its wParam
    };
    const Case cases[] = {
        {"click", [](const std::string& t) { win::deliverClick(t, 30, 40); }, WM_LBUTTONUP, 0},
        {"Esc", [](const std::string& t) { win::deliverKey(t, VK_ESCAPE); }, WM_KEYDOWN, VK_ESCAPE},
        {"close", [](const std::string& t) { win::deliverCloseRequest(t); }, WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const Case& c : cases) {
        CTitledWindow titled("号码统计");
        CRecordingWindow& w = titled.window;
        w.handler = [](UINT msg, WPARAM, LPARAM, LRESULT& result) {
            result = 0;
            return msg == WM_SYSCOMMAND; // the window stays, so that the test can look at it
        };
        c.deliver("号码统计");
        ASSERT_TRUE(processEventsUntil([&] { return heard(w, c.expected); })) << c.what;
        EXPECT_EQ(w.Only(c.expected).front().wParam, c.expectedArg) << c.what;
    }
}

TEST(TestInput, AClickPressesAndReleasesAtTheClientPoint)
{
    CTitledWindow titled("Quorvel 14");
    CRecordingWindow& w = titled.window;
    win::deliverClick("Quorvel 14", 62, 97);
    ASSERT_TRUE(processEventsUntil([&] { return heard(w, WM_LBUTTONUP); }));
    const auto downs = w.Only(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 62);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 97);
    const auto hits = w.Only(WM_NCHITTEST);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(GET_X_LPARAM(hits[0].lParam), 100 + 62) << "the hit test gets screen coordinates";
}

TEST(TestInput, DeliveredFromAnotherThreadOnTheUserInterfaceThread)
{
    CTitledWindow titled("Banner");
    CRecordingWindow& w = titled.window;
    std::thread::id handledOn;
    w.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_KEYDOWN)
            handledOn = std::this_thread::get_id();
        return false;
    };
    std::thread([] { win::deliverKey("Banner", VK_ESCAPE); }).join();
    ASSERT_TRUE(processEventsUntil([&] { return heard(w, WM_KEYDOWN); }));
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST(TestInput, AnUnknownTitleOrKeyReachesNoWindow)
{
    CTitledWindow titled("Quorvel 14");
    CRecordingWindow& w = titled.window;
    win::deliverClick("Quorvel", 10, 10); // titles match whole
    win::deliverKey("Quorvel 14", 'A');
    win::deliverCloseRequest("quorvel 14");
    // A last delivery that does arrive: everything queued before it has been handled.
    win::deliverClick("Quorvel 14", 1, 1);
    ASSERT_TRUE(processEventsUntil([&] { return heard(w, WM_LBUTTONUP); }));
    EXPECT_EQ(w.Only(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_FALSE(heard(w, WM_KEYDOWN));
    EXPECT_FALSE(heard(w, WM_SYSCOMMAND));
}

} // namespace
