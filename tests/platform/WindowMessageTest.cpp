// Qt events become the window's messages with the platform's meanings.
#include "platform/dui/CWindowWnd.h"
#include "platform/win/Gdi.h"
#include "platform/win/internal/CWindowHandle.h"
#include "tests/platform/WindowTestSupport.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Drives windows with synthetic mouse, wheel, close, timer and posted input and checks which
// messages reach the window procedure, in what order and with what packed arguments.
// CRecordingWindow logs what it receives, Only() picks one message out of that log, and a handler
// that returns true takes the place of default processing. The modal tests use CModalProbe
// instead, whose timers act from inside the modal loop, because ShowModal holds the test until the
// window closes. Timers and posted messages need a running loop, so a test goes through
// processEventsUntil, runMessageLoop or ShowModal before it looks at their results.
constexpr int wx = 100, wy = 50; // where the test windows sit on the screen

TEST(WindowMessages, MouseMessagesCarryClientCoordinates)
{
    CRecordingWindow w(0, wx, wy, 200, 100);
    w.Move({10, 20});
    w.Press({30, 40});
    w.Release({31, 41});
    const auto moves = w.Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
    // One hit test for the three events: the press at (30, 40) asks for it and gives screen point
    // (130, 90), while the move and the release ask for none.
    const auto hits = w.Only(WM_NCHITTEST);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(hits[0].lParam), wx + 30); // the hit test gets screen coordinates
    EXPECT_EQ(GET_Y_LPARAM(hits[0].lParam), wy + 40);
    const auto downs = w.Only(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 40);
    const auto ups = w.Only(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 31);
}

TEST(WindowMessages, ReleaseOutsideTheWindowHasNegativeClientCoordinates)
{
    CRecordingWindow w(0, wx, wy, 200, 100);
    w.Press({5, 5});
    w.Release({-20, -3});
    const auto ups = w.Only(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    // The coordinates are signed 16-bit halves of lParam. -20 is stored as 0xFFEC, which
    // GET_X_LPARAM turns back into -20, where a plain LOWORD would read 65516.
    EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), -20);
    EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), -3);
}

TEST(WindowMessages, WheelDistanceInTheHighWordOfWParam)
{
    struct Case {
        int angle;
        int expected;
    };
    // A notch is 120. The 40 and -15 stand for fine-grained wheels, whose distance must pass
    // through unchanged, neither rounded to a whole notch nor dropped.
    const Case cases[] = {{120, 120}, {-120, -120}, {240, 240}, {40, 40}, {-15, -15}};
    CRecordingWindow w(0, wx, wy, 200, 100);
    for (const Case& k : cases) {
        w.log.clear();
        w.Wheel({50, 60}, k.angle);
        const auto wheels = w.Only(WM_MOUSEWHEEL);
        ASSERT_EQ(wheels.size(), 1u);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), k.expected);
        EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), wx + 50); // screen coordinates
        EXPECT_EQ(GET_Y_LPARAM(wheels[0].lParam), wy + 60);
    }
}

TEST(WindowMessages, DoubleClicksArriveOnlyWithTheClassStyle)
{
    struct Case {
        UINT classStyle;
        UINT second;
    };
    // 0x80B contains bit 0x8, which is CS_DBLCLKS, so a style combined with other bits must behave
    // like the bare flag. Without that bit the second press is an ordinary WM_LBUTTONDOWN.
    const Case cases[] = {{0, WM_LBUTTONDOWN}, {CS_DBLCLKS, WM_LBUTTONDBLCLK}, {0x80B, WM_LBUTTONDBLCLK}};
    for (const Case& k : cases) {
        CRecordingWindow w(k.classStyle, wx, wy, 200, 100);
        w.Press({10, 10});
        w.Release({10, 10});
        // The first click only sets the scene. Clearing the log here leaves the second press and
        // its release as the whole sequence to compare.
        w.log.clear();
        w.DoubleClick({10, 10});
        w.Release({10, 10});
        std::vector<UINT> client;
        // The range 0x200 to 0x203 holds move, left down, left up and left double click, so hit
        // tests and other traffic are left out, but a stray mouse move would still fail the
        // comparison.
        for (const auto& m : w.log)
            if (m.msg >= WM_MOUSEMOVE && m.msg <= WM_LBUTTONDBLCLK)
                client.push_back(m.msg);
        EXPECT_EQ(client, (std::vector<UINT>{k.second, WM_LBUTTONUP})) << "class style " << k.classStyle;
    }
}

TEST(WindowMessages, PressOnTheCaptionStartsASystemMove)
{
    std::vector<HWND> moved;
    // The starter is not tied to one window and the lambda refers to the local `moved`, so the
    // previous one must be put back before the test ends. The checks in between are EXPECTs for
    // that reason to hold: a failing ASSERT would return early and skip the restore.
    SystemMoveStarter previous = setSystemMoveStarter([&](HWND h) { moved.push_back(h); });
    CRecordingWindow w(CS_DBLCLKS, wx, wy, 200, 100);
    w.hitTest = HTCAPTION;
    w.Press({10, 5});
    w.Release({10, 5});
    EXPECT_EQ(moved, std::vector<HWND>{w.hwnd});
    // The system move takes over the whole gesture, so the client area sees neither the press nor
    // the release that follows it.
    EXPECT_TRUE(w.Only(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(w.Only(WM_LBUTTONUP).empty());
    w.DoubleClick({10, 5});
    EXPECT_EQ(w.Only(WM_NCLBUTTONDBLCLK).size(), 1u);
    EXPECT_TRUE(w.Only(WM_LBUTTONDBLCLK).empty());

    // A control that answers HTCLIENT inside the caption band gets the press instead.
    moved.clear();
    w.hitTest = HTCLIENT;
    w.Press({10, 5});
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(w.Only(WM_LBUTTONDOWN).size(), 1u);
    setSystemMoveStarter(previous);
}

TEST(WindowMessages, TimerIdArrivesInWmTimer)
{
    CRecordingWindow w(0, wx, wy, 50, 50);
    EXPECT_EQ(SetTimer(w.hwnd, 2025, 5, nullptr), 2025u);
    // Waiting for two ticks shows that the timer repeats and is not a single shot.
    ASSERT_TRUE(processEventsUntil([&] { return w.Only(WM_TIMER).size() >= 2; }));
    EXPECT_EQ(w.Only(WM_TIMER)[0].wParam, 2025u);
    EXPECT_TRUE(KillTimer(w.hwnd, 2025));
    const std::size_t ticks = w.Only(WM_TIMER).size();
    // The condition is never true, so the loop runs for the full 40 ms, eight periods of the 5 ms
    // timer, in which a timer still alive would have added ticks.
    processEventsUntil([] { return false; }, 40);
    EXPECT_EQ(w.Only(WM_TIMER).size(), ticks);
    // The timer is already gone, so killing it a second time reports failure.
    EXPECT_FALSE(KillTimer(w.hwnd, 2025));
}

TEST(WindowMessages, CloseRequestBecomesScCloseAndTheProcedureDecides)
{
    CRecordingWindow keep(0, wx, wy, 50, 50);
    keep.handler = [](UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        result = 0;
        return msg == WM_SYSCOMMAND && wParam == SC_CLOSE; // swallowed: the window stays
    };
    win::hostWidget(keep.hwnd)->close();
    ASSERT_EQ(keep.Only(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(keep.Only(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_TRUE(IsWindow(keep.hwnd));

    CRecordingWindow go(0, wx, wy, 50, 50);
    // The handle is copied before the close, so that the check afterwards asks about the window
    // that was destroyed.
    const HWND hwnd = go.hwnd;
    win::hostWidget(hwnd)->close(); // default processing: WM_CLOSE, then destruction
    EXPECT_FALSE(IsWindow(hwnd));
    // The log belongs to the recorder object and not to the window, so it can still be read here.
    // The filter keeps the four closing steps, whose order is the point.
    std::vector<UINT> tail;
    for (const auto& m : go.log)
        if (m.msg == WM_SYSCOMMAND || m.msg == WM_CLOSE || m.msg == WM_DESTROY || m.msg == WM_NCDESTROY)
            tail.push_back(m.msg);
    EXPECT_EQ(tail, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    // This looks at the unfiltered log: no message of any kind may follow WM_NCDESTROY.
    EXPECT_EQ(go.log.back().msg, static_cast<UINT>(WM_NCDESTROY));
}

TEST(WindowMessages, PostQuitMessageEndsTheLoop)
{
    CRecordingWindow w(0, wx, wy, 50, 50);
    w.handler = [](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_USER + 1)
            PostQuitMessage(3);
        return false;
    };
    // WM_USER is queued ahead of the message that asks to quit, so it must be handled before the
    // loop ends with the exit code 3.
    PostMessage(w.hwnd, WM_USER, 0, 0);
    PostMessage(w.hwnd, WM_USER + 1, 0, 0);
    EXPECT_EQ(runMessageLoop(), 3);
    EXPECT_EQ(w.Only(WM_USER).size(), 1u); // posted messages arrive in order
    EXPECT_TRUE(IsWindow(w.hwnd));         // the quit message destroys nothing
}

// Other threads post while the user-interface thread makes and destroys windows: every message
// arrives, on the user-interface thread, each thread's in the order it posted them.
TEST(WindowMessages, PostMessageFromOtherThreadsArrivesInOrderOnTheUserInterfaceThread)
{
    CRecordingWindow w(0, wx, wy, 50, 50);
    const std::thread::id uiThread = std::this_thread::get_id();
    int elsewhere = 0;
    w.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        // Adds 1 for each posted message handled off the user-interface thread, so the total has
        // to stay 0.
        elsewhere += msg == WM_APP && std::this_thread::get_id() != uiThread;
        return false;
    };
    constexpr int threads = 4, posts = 300;
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            // wParam carries the poster's number and lParam its running count, from which the
            // order is checked below. The counter of refusals is atomic because four threads add
            // to it.
            for (int i = 0; i < posts; ++i)
                refused += !PostMessage(w.hwnd, WM_APP, static_cast<WPARAM>(t), i);
        });
    // Thirty short-lived windows come and go while the posts pour in, so that changes to the set
    // of windows overlap with posting from other threads.
    for (int i = 0; i < 30; ++i) {
        CRecordingWindow other(0, wx, wy, 10, 10);
        processEventsUntil([] { return false; }, 1);
    }
    // Joined before the first ASSERT, since returning with a joinable std::thread would end the
    // process. After this, all 1200 posts have been made and only their delivery is awaited.
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(processEventsUntil([&] { return w.Only(WM_APP).size() == threads * posts; }, 30000));
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(elsewhere, 0);
    // Starting at -1 makes 0 the first value expected from each thread. If thread 2 delivers 0, 1,
    // 3, the last one fails because 3 is not 1 + 1. How the threads interleave with each other is
    // left open.
    std::vector<LPARAM> last(threads, -1);
    bool inOrder = true;
    for (const CRecordedMessage& m : w.Only(WM_APP)) {
        inOrder = inOrder && m.lParam == last[m.wParam] + 1;
        last[m.wParam] = m.lParam;
    }
    EXPECT_TRUE(inOrder);
}

// A thread keeps posting while its window is destroyed: posts are refused from then on, and
// what was queued before reaches no window, not even a new one made afterwards.
TEST(WindowMessages, PostsToAWindowDestroyedMeanwhileAreRefusedOrDropped)
{
    // Held by pointer so that the window can be destroyed in the middle of the test, while the
    // poster goes on using its own copy of the handle.
    auto doomed = std::make_unique<CRecordingWindow>(0, wx, wy, 50, 50);
    const HWND hwnd = doomed->hwnd;
    std::atomic<bool> destroyed{false};
    std::atomic<int> accepted{0}, acceptedAfter{0};
    std::thread poster([&] {
        while (!destroyed.load())
            accepted += PostMessage(hwnd, WM_APP, 0, 0) ? 1 : 0;
        acceptedAfter += PostMessage(hwnd, WM_APP, 0, 0) ? 1 : 0;
    });
    // An EXPECT and not an ASSERT, because an early return would destroy the running poster thread
    // object and terminate the process. Over 100 accepted posts show that the thread was really
    // posting before the destruction.
    EXPECT_TRUE(processEventsUntil([&] { return accepted.load() > 100; }, 10000));
    // The window goes first and the flag is set second. The poster's last post comes after it has
    // seen the flag, so it surely follows the destruction; the other way round it could still be
    // accepted.
    doomed.reset();
    destroyed.store(true);
    poster.join();
    EXPECT_EQ(acceptedAfter.load(), 0);
    EXPECT_FALSE(PostMessage(hwnd, WM_APP, 0, 0));
    CRecordingWindow next(0, wx, wy, 50, 50);
    // Gives messages left over from the old window time to be delivered, so that one sent to the
    // wrong window would show in the new window's log.
    processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(next.Only(WM_APP).empty());
}

TEST(WindowMessages, CreationMessagesCarryTheCreationParameterAndTheSize)
{
    int parameter = 7;
    WNDCLASS wc{};
    // The window procedure is a plain function pointer, so its lambda can capture nothing and
    // hands its result out through statics.
    static CREATESTRUCT* captured = nullptr;
    static CREATESTRUCT copy{};
    wc.lpszClassName = L"CreationProbe";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) {
            // The structure behind lParam is only good while WM_CREATE is being handled, so it is
            // copied and the pointer is aimed at the copy.
            copy = *reinterpret_cast<CREATESTRUCT*>(l);
            captured = &copy;
        }
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(&wc);
    HWND h = CreateWindowEx(0, L"CreationProbe", L"probe", WS_POPUP, 10, 20, 30, 40, nullptr, nullptr,
                            nullptr, &parameter);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->lpCreateParams, &parameter);
    EXPECT_EQ(captured->cx, 30);
    RECT client;
    GetClientRect(h, &client);
    // A WS_POPUP window without border styles has no frame, so its client area is the full 30 by
    // 40 asked for.
    EXPECT_EQ(client.right, 30);
    EXPECT_EQ(client.bottom, 40);
    EXPECT_FALSE(UnregisterClass(L"CreationProbe", nullptr)); // a window of it still exists
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass(L"CreationProbe", nullptr));
}

TEST(WindowMessages, UpdateWindowPaintsAtOnceWithoutALoop)
{
    CRecordingWindow w(0, wx, wy, 20, 10, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    w.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w.hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
        RECT rc{0, 0, 20, 10};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        EndPaint(w.hwnd, &ps);
        result = 0;
        return true;
    };
    ShowWindow(w.hwnd, SW_SHOW);
    UpdateWindow(w.hwnd);
    // The test runs no event loop before this check, so the one WM_PAINT was delivered by the
    // calls above.
    EXPECT_EQ(w.Only(WM_PAINT).size(), 1u);
    const QImage& buffer = win::findWindow(w.hwnd)->backBuffer;
    // FillRect leaves out the right and bottom edges, so a 20 by 10 rectangle ends at pixel (19,
    // 9), the last one of the window. qRgb is needed because a QImage pixel orders its channels
    // differently from a COLORREF and carries alpha.
    EXPECT_EQ(buffer.pixel(19, 9), qRgb(0, 128, 0));
    QWidget* widget = win::hostWidget(w.hwnd);
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt's window types share bits, Qt::Tool containing those of Qt::Dialog, so the type is
    // compared as a whole under its mask and not with testFlag.
    EXPECT_EQ(widget->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
}

TEST(WindowMessages, ClearingTheCaptionMakesTheWindowFrameless)
{
    CRecordingWindow w(0, wx, wy, 50, 50, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    QWidget* widget = win::hostWidget(w.hwnd);
    EXPECT_FALSE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    const DWORD style = static_cast<DWORD>(GetWindowLong(w.hwnd, GWL_STYLE));
    // WS_OVERLAPPEDWINDOW is 0x00CF0000 and WS_VISIBLE is 0x10000000. Taking away WS_CAPTION
    // (0x00C00000) leaves 0x100F0000, and the two clip styles add 0x06000000, which gives the
    // 0x160F0000 expected below.
    EXPECT_EQ(style, 0x10CF0000u);
    SetWindowLong(w.hwnd, GWL_STYLE,
                  static_cast<LONG>((style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w.hwnd, GWL_STYLE)), 0x160F0000u);
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    // QWidget::setWindowFlags hides a shown widget, so a change of style must leave the window
    // visible again.
    EXPECT_TRUE(widget->isVisible());
}

// A window object for the modal loop: counts its timer ticks and closes on request.
class CModalProbe : public CWindowWnd {
public:
    int ticks = 0;
    // Starts as true, so the test can only find false if timer 2 fired and saw the parent
    // disabled.
    bool parentEnabledWhileModal = true;
    HWND parentToWatch = nullptr;
    bool finalSeen = false;
    std::function<void()> whileModal; // runs at the first tick of timer 3, then the window closes

protected:
    LPCTSTR GetWindowClassName() const override { return L"ModalProbe"; }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_TIMER && wParam == 1)
            ++ticks;
        if (msg == WM_TIMER && wParam == 2) {
            parentEnabledWhileModal = IsWindowEnabled(parentToWatch) != FALSE;
            Close(7);
        }
        if (msg == WM_TIMER && wParam == 3) {
            // Killed before the callback, which may run events itself; another tick in there would
            // enter the callback a second time. The callback must be set before timer 3 is
            // started, as calling an empty std::function throws.
            KillTimer(m_hWnd, 3);
            whileModal();
            Close(8);
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    // Only notes the call and does not delete the object, so a probe may live on the stack, and a
    // test that makes one with new deletes it after ShowModal.
    void OnFinalMessage(HWND) override { finalSeen = true; }
};

TEST(WindowMessages, ModalWindowDisablesItsParentWhoseTimersGoOn)
{
    CModalProbe parent;
    ASSERT_NE(parent.Create(nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100), nullptr);
    SetTimer(parent, 1, 5, nullptr);
    auto* child = new CModalProbe;
    child->parentToWatch = parent;
    ASSERT_NE(child->Create(parent, L"", WS_POPUP | WS_VISIBLE, 0, 0, 0, 40, 40), nullptr);
    // The child closes itself after about 60 ms, which leaves room for several of the parent's 5
    // ms ticks.
    SetTimer(*child, 2, 60, nullptr);
    const UINT code = child->ShowModal();
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(child->parentEnabledWhileModal);
    EXPECT_TRUE(child->finalSeen);
    EXPECT_EQ(child->GetHWND(), nullptr);
    delete child;
    // The test runs no loop of its own, so these ticks were handled while the modal loop ran,
    // although the parent was disabled.
    EXPECT_GT(parent.ticks, 0);
    EXPECT_TRUE(IsWindowEnabled(parent));
    DestroyWindow(parent);
    EXPECT_TRUE(parent.finalSeen);
}

// A modal window is a dialog transient for its owner (what keeps it above the owner), and a press
// on the disabled owner brings it to the front and activates it.
TEST(WindowMessages, ModalWindowStaysAboveItsOwnerAndAPressOnTheOwnerRaisesIt)
{
    CModalProbe parent;
    ASSERT_NE(parent.Create(nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200), nullptr);
    auto* child = new CModalProbe;
    ASSERT_NE(child->Create(parent, L"child", WS_POPUP | WS_VISIBLE, 0, 20, 20, 40, 40), nullptr);
    const HWND childHwnd = *child;
    QWidget* owner = win::hostWidget(parent);
    // A failing ASSERT in here leaves only the lambda. The probe then still calls Close(8), so the
    // modal loop ends and the test does not hang.
    child->whileModal = [&] {
        QWidget* dialog = win::hostWidget(childHwnd);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowType(), Qt::Dialog);
        ASSERT_NE(dialog->windowHandle(), nullptr);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), owner->windowHandle());
        EXPECT_FALSE(owner->isEnabled());

        // Focus is moved to the owner first; otherwise the dialog might have it already and the
        // last check would prove nothing about the press.
        owner->activateWindow();
        processEventsUntil([&] { return QGuiApplication::focusWindow() == owner->windowHandle(); }, 5000);
        ASSERT_EQ(QGuiApplication::focusWindow(), owner->windowHandle())
            << "the owner could not be activated";
        // The child covers 20 to 60 of the owner in both directions, so (150, 150) is a point
        // where the owner itself is exposed.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 150),
                          QPointF(owner->mapToGlobal(QPoint(150, 150))), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(owner, &press);
        processEventsUntil([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 5000);
        EXPECT_EQ(QGuiApplication::focusWindow(), dialog->windowHandle())
            << "the press did not raise the dialog";
    };
    SetTimer(childHwnd, 3, 20, nullptr);
    EXPECT_EQ(child->ShowModal(), 8u);
    delete child;
    EXPECT_TRUE(IsWindowEnabled(parent));
    DestroyWindow(parent);
}

// Counts the hide events of a widget.
class CHideCounter : public QObject {
public:
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a hide event and 0 for others. Returning false lets the widget
        // handle the event as usual.
        hides += event->type() == QEvent::Hide;
        return false;
    }
};

// An owned popup is a dialog transient for its owner from its creation on, so the modal loop
// never changes the type of a shown window: doing that hid it and showed it again at once, and a
// window manager busy with the first map request dropped the second, leaving the window unmapped.
TEST(WindowMessages, AnOwnedPopupIsADialogBeforeItIsFirstShownAndItsModalLoopNeverHidesIt)
{
    CModalProbe parent;
    ASSERT_NE(parent.Create(nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200), nullptr);
    auto* child = new CModalProbe;
    ASSERT_NE(child->Create(parent, L"child", WS_POPUP | WS_VISIBLE, 0, 20, 20, 40, 40), nullptr);
    const HWND childHwnd = *child;
    QWidget* dialog = win::hostWidget(childHwnd);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowType(), Qt::Dialog) << "already when it was first shown";
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), win::hostWidget(parent)->windowHandle());
    CHideCounter counter;
    // Installed when the window is already shown, so from here on the close accounts for the
    // single hide allowed. A change of type in the modal loop would add another and make it 2.
    dialog->installEventFilter(&counter);
    // Qt gives a widget a new id when it recreates the native window, so an equal id inside the
    // loop shows that this did not happen.
    const WId native = dialog->winId();
    child->whileModal = [&] {
        EXPECT_EQ(dialog->winId(), native) << "the same native window throughout";
        EXPECT_TRUE(dialog->isVisible());
    };
    SetTimer(childHwnd, 3, 20, nullptr);
    EXPECT_EQ(child->ShowModal(), 8u);
    EXPECT_EQ(counter.hides, 1) << "hidden once, when it closed, never before";
    delete child;
    DestroyWindow(parent);
}

} // namespace
