// The main window driven by messages, with its real layout or a test layout.
#include "WindowTestSupport.h"

#include "core/DrawCalendar.h"
#include "core/Settings.h"
#include "frames/CHelpFrameWnd.h"
#include "frames/CLottoFrameWnd.h"
#include "frames/CMessageFrameWnd.h"
#include "frames/HelpText.h"
#include "frames/LocalNotices.h"
#include "frames/ModalWatch.h"
#include "frames/OpenInBrowser.h"
#include "predict/PredictionRequests.h"
#include "predict/PredictionWorker.h"
#include "server/PredictionOutbox.h"
#include "server/UploadDelivery.h"
#include "server/ServerAddress.h"
#include "tests/support/FakeMonotonicClock.h"
#include "tests/support/PrivateStateHome.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

using namespace frames_test;

namespace {

// A test fills AppState first, then calls Open(), then drives the window by messages and
// notifications. AppState, the tick count and the feed note are shared by the whole program, so
// TearDown puts them back for the next test.
class MainWindow : public ::testing::Test {
protected:
    CPrivateStateHome stateHome; // an empty outbox of its own
    CFakeMonotonicClock monotonic; // the clock goes on only when a test says so
    void TearDown() override
    {
        // The check also lets TearDown run twice, as it does after a test that calls it itself:
        // the second time the window is gone and only the state is reset.
        if (hwnd && IsWindow(hwnd)) {
            DestroyWindow(hwnd); // WM_DESTROY posts the quit message ...
            runLoopAtMost(2000); // ... which this loop consumes at once
        }
        noteFeedUnreadable(false);
        resetAppState();
        tickCount = 0;
    }

    // The clock is set from AppState.serverTime here, so a test that wants another start time
    // gives it before Open(). A failed ASSERT in here leaves Open() alone, not the test that
    // called it.
    void Open(const std::wstring& zip = programResources())
    {
        CPaintManagerUI::SetResourceZip(zip.c_str());
        tickCount = 0;
        setServerClock(AppState.serverTime); // as start-up sets it from the feed
        // The frame deletes itself when its window is destroyed. The fixture therefore keeps a
        // plain pointer, does not delete it, and must not use it after that.
        frame = new CLottoFrameWnd;
        // The size given here does not last: the layout replaces it, 704 by 520 with the real one.
        hwnd = frame->Create(nullptr, L"Quorvel 14", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 460, 644);
        ASSERT_NE(hwnd, nullptr);
    }

    CControlUI* Control(const wchar_t* name) { return frame->PaintManager().FindControl(name); }
    // Hands the notification to the frame without any mouse message; `type` lets a test try others
    // than a click, such as "hover".
    bool Click(const wchar_t* name, const wchar_t* type = L"click")
    {
        return notifyFrom(*frame, frame->PaintManager(), name, type);
    }
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessage(hwnd, msg, wParam, lParam);
    }
    // One second passes, and the timer says so.
    void Tick()
    {
        // The clock must move before the timer message, because the window reads the time while it
        // handles that message. Sending WM_TIMER alone counts a tick in which no time passes.
        monotonic.Pass(1000);
        Send(WM_TIMER, 2025);
    }

    // Screen coordinates of a client point, packed as WM_NCHITTEST carries them.
    LPARAM ScreenPoint(int x, int y)
    {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        return MAKELPARAM(pt.x, pt.y);
    }
    LPARAM CentreOf(const wchar_t* name)
    {
        const RECT& rc = Control(name)->GetPos();
        return ScreenPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }

    CLottoFrameWnd* frame = nullptr;
    HWND hwnd = nullptr;
};

// Fills the list and sets the part of it on show, from `first` up to but without `end`: 15
// predictions with 5 and 15 show the last ten. Called before Open() so the window starts with it.
void setHistory(int count, int first, int end)
{
    auto lock = lockPredictionList();
    AppState.predictions.clear();
    for (int i = 0; i < count; ++i) {
        // The second argument runs from 1 to 20 and then starts again, so a long list still gets
        // small numbers: row 20 is the same as row 0.
        AppState.predictions.push_back(prediction(14025, 1 + i % 20));
    }
    AppState.historyFirst = first;
    AppState.historyEnd = end;
}

// Both ends are read under one lock, so they belong to the same moment.
std::pair<int, int> history()
{
    auto lock = lockPredictionList();
    return {AppState.historyFirst, AppState.historyEnd};
}

// The distance sits in the high word as 16 bits: -120 is packed as 0xFF88, and the window has to
// read it back as a signed number. The low word, the keys held down, is 0.
WPARAM wheel(int distance)
{
    return MAKEWPARAM(0, distance);
}

// The texts and owners of the message windows a test has seen.
using ShownMessages = std::vector<std::pair<std::wstring, HWND>>;

// A modal-window watcher's answer to a message window (the one with an OK button): its text and
// owner are kept, then OK is pressed. False for any other window, which the caller answers.
bool answerMessage(CWindowWnd& window, CPaintManagerUI& manager, ShownMessages& messages)
{
    // The OK button is what tells a message window from the others, and it is what makes the cast
    // to CMessageFrameWnd below valid.
    if (!manager.FindControl(L"okbtn"))
        return false;
    CControlUI* text = manager.FindControl(L"messagelbl");
    EXPECT_NE(text, nullptr);
    if (text) {
        // Kept before OK is pressed, because the window closes on it. For a popup window GetParent
        // gives the owner.
        messages.emplace_back(text->GetText().Str(), GetParent(window.GetHWND()));
        EXPECT_TRUE(notifyFrom(static_cast<CMessageFrameWnd&>(window), manager, L"okbtn"));
    }
    return true;
}

} // namespace

TEST_F(MainWindow, TakesTheLayoutsSizeAndDropsTheSystemCaption)
{
    Open();
    RECT client{};
    GetClientRect(hwnd, &client);
    // Client and window size are the same here, as WM_NCCALCSIZE leaves no room for a system
    // frame.
    EXPECT_EQ(client.right - client.left, 704);
    EXPECT_EQ(client.bottom - client.top, 520);
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // WS_CAPTION is two bits, border and dialog frame; both must be gone. WS_SYSMENU is a bit of
    // its own and must stay.
    EXPECT_EQ(style & WS_CAPTION, 0u);
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_NE(style & WS_SYSMENU, 0u);
    for (const wchar_t* name :
         {L"closebtn", L"minbtn", L"preditbtn", L"exportbtn", L"registbtn", L"advinfobtn"}) {
        EXPECT_NE(Control(name), nullptr) << "the layout lacks " << name;
    }
}

TEST_F(MainWindow, CanvasGetsRoomForItsWholePicture)
{
    Open();
    CControlUI* canvas = nullptr;
    // The canvas is looked for by place and width: a probe goes down the column x = 300 in steps
    // of 10 until it meets a plain container at least 688 wide.
    for (int y = 40; y < 480 && !canvas; y += 10) {
        CControlUI* c = frame->PaintManager().FindControl(POINT{300, y});
        if (c && CStdString(c->GetClass()) == L"ContainerUI" && c->GetPos().right - c->GetPos().left >= 688) {
            canvas = c;
        }
    }
    ASSERT_NE(canvas, nullptr);
    EXPECT_GE(canvas->GetPos().right - canvas->GetPos().left, 688);
    EXPECT_GE(canvas->GetPos().bottom - canvas->GetPos().top, 421);
    const DWORD bk = canvas->GetBkColor();
    // The three colour parts together must stay below 3 * 48 = 144: 0x202020 gives 96 and passes,
    // 0x303030 gives 144 and fails.
    EXPECT_LT(((bk >> 16) & 0xFF) + ((bk >> 8) & 0xFF) + (bk & 0xFF), 3u * 0x30)
        << "the palette needs a dark background";
    EXPECT_LE(frame->PaintManager().GetFontInfo(2).iSize, 11) << "a draw's six reds must fit 90 pixels";
}

TEST_F(MainWindow, WheelMovesTheHistoryWindowOnlyOverTheHistoryPanel)
{
    setHistory(15, 5, 15);
    Open();
    // Set by hand, since no mouse has moved over the panel; the wheel is ignored while this is 0.
    AppState.mouseInHistory = 1;
    Send(WM_MOUSEWHEEL, wheel(120));
    EXPECT_EQ(history(), std::make_pair(5, 15)) << "away from the user at the end";
    Send(WM_MOUSEWHEEL, wheel(-120));
    EXPECT_EQ(history(), std::make_pair(4, 14));
    // Six more lines back from 4 would pass the start of the list; the window stops at 0 and keeps
    // its ten rows.
    for (int i = 0; i < 6; ++i) {
        Send(WM_MOUSEWHEEL, wheel(-120));
    }
    EXPECT_EQ(history(), std::make_pair(0, 10));
    // 240 is two lines in one message, so the window goes from 0 to 2.
    Send(WM_MOUSEWHEEL, wheel(240));
    EXPECT_EQ(history(), std::make_pair(2, 12));
    // Less than the 120 of a line, so nothing moves yet.
    Send(WM_MOUSEWHEEL, wheel(-100)); // a fine wheel's step
    EXPECT_EQ(history(), std::make_pair(2, 12));
    AppState.mouseInHistory = 0;
    // Three full lines, which would move the window back to 0 if the pointer were over the panel.
    Send(WM_MOUSEWHEEL, wheel(-360));
    EXPECT_EQ(history(), std::make_pair(2, 12));
}

// A touchpad sends many small steps: every 120 of them, in either direction, is one line.
TEST_F(MainWindow, FineWheelStepsAddUpToLines)
{
    setHistory(30, 20, 30);
    Open();
    AppState.mouseInHistory = 1;
    // The rest is carried from step to step: three times -40 makes -120 and one line back; -100
    // and -20 make the next; 30 and 90 make one forward; -60 and 60 cancel out and move nothing.
    const std::pair<int, std::pair<int, int>> steps[] = {
        {-40, {20, 30}}, {-40, {20, 30}}, {-40, {19, 29}}, {-100, {19, 29}}, {-20, {18, 28}},
        {30, {18, 28}},  {90, {19, 29}},  {-60, {19, 29}}, {60, {19, 29}},   {120, {20, 30}},
    };
    for (const auto& [distance, window] : steps) {
        Send(WM_MOUSEWHEEL, wheel(distance));
        EXPECT_EQ(history(), window) << "after a step of " << distance;
    }
}

TEST_F(MainWindow, WheelChangesNothingWhenAllPredictionsAreShown)
{
    // A list of five and an empty one: in both the window already covers the whole list, so
    // neither direction has anywhere to go.
    for (auto [count, end] : {std::pair{5, 5}, std::pair{0, 0}}) {
        setHistory(count, 0, end);
        Open();
        AppState.mouseInHistory = 1;
        Send(WM_MOUSEWHEEL, wheel(120));
        Send(WM_MOUSEWHEEL, wheel(-480));
        EXPECT_EQ(history(), std::make_pair(0, end));
        // The next round opens a new window, so this one must go first. The reset also empties the
        // list, which is why setHistory stands inside the loop.
        TearDown();
    }
}

TEST_F(MainWindow, MouseMoveRecordsSignedClientCoordinates)
{
    Open();
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 200));
    EXPECT_EQ(AppState.mouseX, 100);
    EXPECT_EQ(AppState.mouseY, 200);
    // -5 travels as the 16-bit value 0xFFFB; read without its sign it would come out as 65531.
    // Negative positions occur when the mouse is captured and leaves the window.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(-5, -7));
    EXPECT_EQ(AppState.mouseX, -5);
    EXPECT_EQ(AppState.mouseY, -7);
}

TEST_F(MainWindow, NoticesRotateEveryFifthTickStartingAtTheFirst)
{
    for (int i = 0; i < 3; ++i) {
        AppState.posters.push_back(
            {0, L"notice " + std::to_wstring(i), L"https://example.org/" + std::to_wstring(i), 140224 + i});
    }
    AppState.serverTime = 1000;
    Open();
    CControlUI* notice = Control(L"advinfobtn");
    ASSERT_NE(notice, nullptr);
    const int expectedAt[] = {0, 1, 2, 0}; // after ticks 1, 6, 11, 16
    for (int tick = 1; tick <= 16; ++tick) {
        Tick();
        // True for ticks 1, 6, 11 and 16, where tick / 5 gives 0, 1, 2 and 3, the index into
        // expectedAt. The last one shows the turn coming back to the first notice.
        if (tick % 5 == 1) {
            const int shown = expectedAt[tick / 5];
            EXPECT_EQ(notice->GetText().Str(), L"notice " + std::to_wstring(shown)) << "tick " << tick;
            EXPECT_EQ(notice->GetUserData().Str(), L"https://example.org/" + std::to_wstring(shown));
            for (int i = 0; i < 3; ++i) {
                // The mark moves along with the turn: the notice on show has 1 and the one before
                // it is back at 0.
                EXPECT_EQ(AppState.posters[static_cast<std::size_t>(i)].shown, i == shown ? 1 : 0);
            }
        }
    }
    EXPECT_EQ(tickCount, 16);
    // Sixteen ticks of one second after the start at 1000.
    EXPECT_EQ(AppState.serverTime, 1016);
    EXPECT_TRUE(notice->IsVisible());
}

// Seconds since 1970 of a Beijing time on the real day yyyymmdd.
std::int64_t beijingAt(std::int32_t day, int hour, int minute = 0)
{
    // beijingDrawTime is 21:30 of that day, so taking off 77400 seconds gives midnight. For 21:35
    // the sum adds 77700 again, which is 300 seconds after the draw.
    return beijingDrawTime(day) - (21 * 3600 + 30 * 60) + hour * 3600 + minute * 60;
}

// Draws that end with 26096 of Thursday 2026-08-20: behind the calendar once Sunday's result is
// three hours overdue, said on the notice line of a program that was started then or left running.
TEST_F(MainWindow, TheNoticeLineSaysWhenTheDrawsAreBehindTheCalendar)
{
    // The draws carry no date; the day of the newest one comes from the winner record with the
    // same draw number. Without such records there is no notice, as the check after the loop
    // shows.
    AppState.draws = {{26096, 1, 4, 16, 22, 26, 31, 4}, {26095, 2, 5, 9, 14, 20, 33, 8}};
    AppState.winnerRecords = {{26096, 3, 5000000, 20260820}, {26095, 0, 0, 20260818}};
    const std::wstring stale = L"开奖数据未更新：最新为 2026-08-20 第26096期";
    // Sunday's draw is at 21:30, so its three hours end at 00:30 on Monday. The second and third
    // rows stand one second apart on either side of that limit.
    const std::pair<std::int64_t, const wchar_t*> cases[] = {
        {beijingAt(20260823, 21, 35), nullptr},       // Sunday's draw just drawn
        {beijingAt(20260824, 0, 29) + 59, nullptr}, // 2 h 59 min 59 s after it
        {beijingAt(20260824, 0, 30), stale.c_str()},
        {beijingAt(20261215, 12), stale.c_str()},
    };
    for (const auto& [now, text] : cases) {
        const std::optional<std::wstring> notice = staleDrawsNotice(AppState.draws, AppState.winnerRecords, now);
        EXPECT_EQ(notice.has_value(), text != nullptr) << now;
        if (notice && text) {
            EXPECT_EQ(*notice, text);
        }
    }
    EXPECT_FALSE(staleDrawsNotice(AppState.draws, {}, beijingAt(20261215, 12))); // no day known

    setServerClock(beijingAt(20260824, 0, 29) + 56);
    Open();
    CControlUI* notice = Control(L"advinfobtn");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsVisible());
    Send(WM_TIMER, 2025); // shows the notices at 00:29:56
    EXPECT_FALSE(notice->IsVisible());
    // Five ticks lead from the turn just taken to the next one. Until then the line keeps its
    // state, even when the limit has passed.
    for (int tick = 1; tick < 6; ++tick) {
        Tick(); // the next turn, at 00:30:00
    }
    EXPECT_TRUE(notice->IsVisible());
    EXPECT_EQ(notice->GetText().Str(), stale);
}

// What went wrong is said on the notice line, taking turns with the server's notices, without a
// link; the line empties again once nothing is wrong.
TEST_F(MainWindow, TheNoticeLineSaysWhenTheFeedFailedAndWhileUploadsWait)
{
    AppState.posters.push_back({0, L"server notice", L"https://example.org/n", 140300});
    noteFeedUnreadable(true);
    // Goes into the outbox of the fixture's own state folder, so uploads that wait on the machine
    // play no part.
    ASSERT_TRUE(keepInOutbox("day=20240710&uid=1&draw=24079&exports=03,07,12,19,25,31,09|"));
    Open();
    CControlUI* notice = Control(L"advinfobtn");
    ASSERT_NE(notice, nullptr);
    // Visible before the first tick: Open() alone must bring up the line when there is something
    // to say.
    EXPECT_TRUE(notice->IsVisible());
    // The program's own notices come before the server's, and after the last one the turn starts
    // again.
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {feedUnreadableNotice, L""},
        {uploadsWaitingNotice, L""},
        {L"server notice", L"https://example.org/n"},
        {feedUnreadableNotice, L""}};
    int tick = 0;
    for (const auto& [text, link] : expected) {
        Send(WM_TIMER, 2025);
        // `tick` equals the number of timer messages sent so far. The first round stops at 1, the
        // next ones at 6, 11 and 16, the ticks at which the notice changes.
        for (++tick; tick % 5 != 1; ++tick)
            Send(WM_TIMER, 2025);
        EXPECT_EQ(notice->GetText().Str(), text) << "tick " << tick;
        EXPECT_EQ(notice->GetUserData().Str(), link) << "tick " << tick;
        EXPECT_TRUE(notice->IsVisible());
    }
    EXPECT_EQ(std::wstring(feedUnreadableNotice), L"无法连接数据服务器");
    EXPECT_EQ(std::wstring(uploadsWaitingNotice), L"预测未能上传，稍后自动重试");

    // A click on the program's own notice opens nothing.
    CSeams seams;
    // The feed notice is on show at this point and has an empty link.
    ASSERT_TRUE(Click(L"advinfobtn"));
    EXPECT_TRUE(seams.opened.empty());

    // Everything delivered and the server back: only the server's notice remains; without it the
    // line goes.
    noteFeedUnreadable(false);
    for (const COutboxUpload& upload : outboxUploads())
        std::filesystem::remove(upload.file);
    AppState.posters.clear();
    // Five more messages lead from tick 16 to tick 21, the next turn; before it the old notice
    // would still stand.
    for (int i = 0; i < 5; ++i)
        Send(WM_TIMER, 2025);
    EXPECT_FALSE(notice->IsVisible());
}

// Every fifth tick the window reads the outbox once: the marks of the prediction history and the
// notice line's "uploads wait" come from that one read, so they agree, and both stand until the
// next such tick whatever the outbox does meanwhile.
TEST_F(MainWindow, OneReadOfTheOutboxServesTheMarksAndTheNotice)
{
    // The same prediction as in the upload text below: the day, the draw, six reds and the blue,
    // so 03 to 31 and then 09.
    const std::vector<PredictionRecord> waiting{{20240710, 24079, 3, 7, 12, 19, 25, 31, 9}};
    ASSERT_TRUE(keepInOutbox("day=20240710&uid=1&draw=24079&exports=03,07,12,19,25,31,09|"));
    auto noticeSaysUploadsWait = [] {
        // Exactly one: the notice must not appear twice however many uploads wait.
        const std::vector<std::wstring> notices = localNotices();
        return std::count(notices.begin(), notices.end(), std::wstring(uploadsWaitingNotice)) == 1;
    };
    Open();
    EXPECT_FALSE(noticeSaysUploadsWait()) << "not read yet";
    Tick(); // tick 0 reads it
    EXPECT_EQ(AppState.unsentPredictions, waiting);
    EXPECT_TRUE(noticeSaysUploadsWait());

    // The outbox is empty from here on, but the window has not read it again. The four ticks that
    // follow must still show the earlier answer.
    for (const COutboxUpload& upload : outboxUploads())
        removeFromOutbox(upload);
    for (int tick = 1; tick < 5; ++tick) {
        Tick();
        EXPECT_EQ(AppState.unsentPredictions, waiting) << "tick " << tick;
        EXPECT_TRUE(noticeSaysUploadsWait()) << "tick " << tick;
    }
    Tick(); // tick 5 reads it again: both answers change together
    EXPECT_TRUE(AppState.unsentPredictions.empty());
    EXPECT_FALSE(noticeSaysUploadsWait());
}

// The program's own notices for what only this machine knows: a prediction that could not be
// kept in the outbox (with the reason), and records of the feed left out as not believable.
TEST_F(MainWindow, NoticesSayWhenAPredictionCannotBeKeptAndWhenFeedRecordsWereLeftOut)
{
    // Looks for a notice that begins with `start` and goes on after it; the bare beginning without
    // a reason does not count.
    auto has = [](const std::wstring& start) {
        const std::vector<std::wstring> notices = localNotices();
        return std::any_of(notices.begin(), notices.end(),
                           [&](const std::wstring& n) { return n.rfind(start, 0) == 0 && n.size() > start.size(); });
    };
    const PredictionRecord record{20240710, 24079, 3, 7, 12, 19, 25, 31, 9};
    const std::filesystem::path blocked = std::filesystem::path(stateHome.Path()) / "quorvel" / "outbox";
    std::filesystem::create_directories(blocked.parent_path());
    // The unnamed stream closes at the end of the statement, so the file is there before the
    // upload needs a folder of that name.
    std::ofstream(blocked) << "a file where the folder belongs";
    {
        // The braces end this upload before the notices are looked at and before the next upload
        // of the same draw begins.
        CRequestUpload upload(20240710, 24079);
        EXPECT_FALSE(upload.Add(record));
    }
    EXPECT_TRUE(has(predictionsUnsavedNotice)) << "with the reason after it";
    EXPECT_EQ(std::wstring(predictionsUnsavedNotice), L"预测无法保存到本机：");
    // With the file out of the way the folder can be made, so the same record is now accepted.
    std::filesystem::remove(blocked);
    {
        CRequestUpload upload(20240710, 24079);
        EXPECT_TRUE(upload.Add(record));
    }
    EXPECT_FALSE(has(predictionsUnsavedNotice)) << "kept again: the notice goes";

    // Compares the whole text, as this notice carries no reason after it.
    auto leftOutShown = [] {
        const std::vector<std::wstring> notices = localNotices();
        return std::count(notices.begin(), notices.end(), std::wstring(recordsLeftOutNotice));
    };
    noteFeedRecordsLeftOut(true);
    EXPECT_EQ(leftOutShown(), 1);
    noteFeedRecordsLeftOut(false);
    EXPECT_EQ(leftOutShown(), 0);
}

TEST_F(MainWindow, WithoutNoticesTheNoticeButtonStaysHiddenAndUntouched)
{
    Open(testLayouts(L"caption"));
    CControlUI* notice = Control(L"advinfobtn");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsEnabled());
    EXPECT_FALSE(notice->IsVisible());
    // Eleven ticks include the turns at 1, 6 and 11. None of them may touch the text that the
    // layout gave the button.
    for (int tick = 0; tick < 11; ++tick) {
        Tick();
    }
    EXPECT_FALSE(notice->IsVisible());
    EXPECT_EQ(notice->GetText().Str(), L"notice of the layout");
    // The clock runs on from 0 although there is no notice to show.
    EXPECT_EQ(AppState.serverTime, 11);
}

TEST_F(MainWindow, TheClockStopsAtTheEndOfItsRange)
{
    Open(testLayouts(L"caption"));
    // One second below the largest value: the first tick reaches it, and the second would overflow
    // if the clock simply added.
    setServerClock(std::numeric_limits<std::int64_t>::max() - 1);
    Tick();
    Tick();
    EXPECT_EQ(AppState.serverTime, std::numeric_limits<std::int64_t>::max());
}

TEST_F(MainWindow, CaptionBandDragsExceptOverControlsThatTakePresses)
{
    Open(testLayouts(L"caption"));
    // HTCLIENT lets the press reach the control; HTCAPTION would make the system drag the window
    // instead, and the button would not get its click.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, CentreOf(L"closebtn")), HTCLIENT);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, CentreOf(L"option")), HTCLIENT);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, CentreOf(L"text")), HTCLIENT);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, CentreOf(L"label")), HTCAPTION);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, ScreenPoint(50, 20)), HTCAPTION); // the band's own control
    // The band ends before y = 40: row 39 still drags and row 40 does not.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, ScreenPoint(50, 39)), HTCAPTION);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, ScreenPoint(50, 40)), HTCLIENT);  // below the band
    EXPECT_EQ(Send(WM_NCHITTEST, 0, ScreenPoint(2, 20)), HTCLIENT);   // left inset
    EXPECT_EQ(Send(WM_NCHITTEST, 0, ScreenPoint(705, 20)), HTCLIENT); // right inset
    EXPECT_EQ(Send(WM_NCHITTEST, 0, ScreenPoint(300, 200)), HTCLIENT);
}

TEST_F(MainWindow, FrameMessagesAreAnsweredByHand)
{
    Open();
    // With 0 as the answer and the rectangle left alone, the client area covers the whole window
    // and no system frame is kept.
    EXPECT_EQ(Send(WM_NCCALCSIZE), 0);
    EXPECT_EQ(Send(WM_NCPAINT), 0);
    EXPECT_EQ(Send(WM_NCLBUTTONDBLCLK), 0);
    // TRUE lets the system go on with the deactivation. On activation the system does not use the
    // answer.
    EXPECT_EQ(Send(WM_NCACTIVATE, 0), TRUE);
    EXPECT_EQ(Send(WM_NCACTIVATE, 1), FALSE);
}

TEST_F(MainWindow, MaximisedGeometryIsTheWorkArea)
{
    Open();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor));
    MINMAXINFO info{};
    // Odd values put in beforehand show what the window writes: the maximised position must be
    // replaced, the smallest size must be left as it was.
    info.ptMaxPosition = {33, 44};
    info.ptMinTrackSize = {5, 6};
    // SendMessage returns after the window has answered, so a pointer to a local structure is good
    // for the whole call.
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxPosition.x, 0);
    EXPECT_EQ(info.ptMaxPosition.y, 0);
    EXPECT_EQ(info.ptMaxSize.x, monitor.rcWork.right - monitor.rcWork.left);
    EXPECT_EQ(info.ptMaxSize.y, monitor.rcWork.bottom - monitor.rcWork.top);
    EXPECT_EQ(info.ptMinTrackSize.x, 5);
}

TEST_F(MainWindow, TenthAndLaterDoubleClicksOpenTheTextExport)
{
    {
        // The lock is held for the change alone and is free again before the window opens and
        // reads the list.
        auto lock = lockPredictionList();
        AppState.predictions.push_back(prediction(14025, 3));
    }
    AppState.nextDraw = 14025;
    Open();
    CSeams seams;
    // Nine double clicks are counted without a dialog. The tenth opens the first one and the
    // eleventh another, so a count of 11 goes with two dialogs.
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(Send(WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, 200)), 0);
    }
    EXPECT_TRUE(seams.dialogs.empty());
    Send(WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, 200));
    ASSERT_EQ(seams.dialogs.size(), 1u);
    Send(WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(seams.dialogs.size(), 2u);
    EXPECT_EQ(frame->DoubleClickCount(), 11);
    const CSaveDialogRequest& request = seams.dialogs.front();
    EXPECT_EQ(request.owner, hwnd);
    const std::wstring name = request.defaultName;
    // The name after the last slash. Without a slash rfind gives npos, and npos + 1 is 0, so the
    // whole name would be taken.
    EXPECT_EQ(name.substr(name.rfind(L'/') + 1), L"14025.txt");
    EXPECT_EQ(request.defaultExtension, L"txt");
    EXPECT_TRUE(request.overwritePrompt);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0], std::make_pair(std::wstring(L"文本文件 (*.txt)"), std::wstring(L"*.txt")));
    EXPECT_EQ(request.filters[1], std::make_pair(std::wstring(L"All Files (*.*)"), std::wstring(L"*.*")));
    EXPECT_EQ(request.selectedFilter, 0);
}

TEST_F(MainWindow, ClickDispatchOpensTheBettingSiteAndNoticeLinks)
{
    {
        auto lock = lockPredictionList();
        AppState.predictions.push_back(prediction(14025, 3));
    }
    AppState.nextDraw = 14025;
    AppState.posters.push_back({0, L"new build", L"https://example.org/new", 140300});
    Open();
    CSeams seams;
    ASSERT_TRUE(Click(L"exportbtn"));
    ASSERT_EQ(seams.opened.size(), 1u);
    // rfind from position 0 can match at the start and nowhere else, so 0 means that the address
    // begins with this text.
    EXPECT_EQ(
        seams.opened[0].rfind(std::wstring(settings::bettingSiteBaseUrl) + L"/shuangseqiu/confirm.html?", 0),
        0u);
    // %2C is a comma and %23 a number sign, so the value reads 03,04,05,06,07,08#04: the six reds,
    // then the blue.
    EXPECT_NE(seams.opened[0].find(L"&datalist=03%2C04%2C05%2C06%2C07%2C08%2304"), std::wstring::npos);

    CControlUI* notice = Control(L"advinfobtn");
    struct Case {
        const wchar_t* link;
        bool opened;
    };
    const Case cases[] = {{L"https://example.org/notice", true},
                          {L"http", false},
                          {L"", false},
                          {L"http://a", true},
                          {L"file:///etc/passwd", false},
                          {L"javascript:alert(1)", false}};
    for (const Case& c : cases) {
        seams.opened.clear();
        notice->SetUserData(c.link);
        Click(L"advinfobtn");
        EXPECT_EQ(seams.opened.size(), c.opened ? 1u : 0u) << c.link;
    }
    seams.opened.clear();
    notice->SetUserData(L"https://example.org/notice");
    Click(L"advinfobtn", L"hover");
    Click(L"exportbtn", L"setfocus");
    EXPECT_TRUE(seams.opened.empty()) << "only clicks act";
}

// The desktop's opener starts but ends with an error (no browser found): the message window says
// so over the main window once it has ended, with the address.
TEST_F(MainWindow, AnOpenerThatEndsWithAnErrorIsReportedInAMessageWindow)
{
    AppState.posters.push_back({0, L"new build", L"https://example.org/new", 140300});
    Open();
    CTempFolder folder;
    // A folder with its own xdg-open goes to the front of PATH, so this script is found before one
    // that is installed.
    const std::string bin = folder.File("bin");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied at once, because setenv may make the pointer from getenv invalid.
    const std::string previousPath = path ? path : "";
    setenv("PATH", (bin + ":" + previousPath).c_str(), 1);
    ShownMessages messages;
    setModalWindowWatcher([&](CWindowWnd& window, CPaintManagerUI& manager) { answerMessage(window, manager, messages); });
    Send(WM_TIMER, 2025); // the notice and its link on the notice button
    ASSERT_TRUE(Click(L"advinfobtn"));
    EXPECT_TRUE(messages.empty()) << "the opener started: nothing to say yet";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The opener's end is reported through the message loop, so the loop has to run while the test
    // waits. The deadline ends the wait if no message comes.
    while (messages.empty() && std::chrono::steady_clock::now() < end)
        runLoopAtMost(50);
    // The watcher holds `messages` by reference, and PATH serves the whole process. Both are put
    // back before the ASSERT below, which may leave the test early.
    setModalWindowWatcher({});
    setenv("PATH", previousPath.c_str(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, browserFailureText(L"https://example.org/new"));
    EXPECT_EQ(messages[0].second, hwnd);
}

// Without a browser, each way to a web page says so in the message window, with the address.
TEST_F(MainWindow, ABrowserThatCannotBeStartedIsReportedInAMessageWindow)
{
    {
        auto lock = lockPredictionList();
        AppState.predictions.push_back(prediction(14025, 3));
    }
    AppState.nextDraw = 14025;
    AppState.posters.push_back({0, L"new build", L"https://example.org/new", 140300});
    Open();
    CSeams seams;
    // The address is still recorded in seams.opened, but the start is reported as failed.
    seams.browserStarts = false;
    ShownMessages messages;
    setModalWindowWatcher([&](CWindowWnd& window, CPaintManagerUI& manager) {
        // The watcher is entered again while the help window is open: its donation button brings
        // up a message window, which is answered here before notifyFrom returns.
        if (answerMessage(window, manager, messages))
            return;
        // The help window: its donation button, then its close button.
        auto& help = static_cast<CHelpFrameWnd&>(window);
        ASSERT_TRUE(notifyFrom(help, manager, L"buybtn"));
        ASSERT_EQ(messages.size(), 3u) << "the donation page's message comes while the help window is open";
        EXPECT_EQ(messages.back().second, help.GetHWND()) << "over the help window";
        ASSERT_TRUE(notifyFrom(help, manager, L"closebtn"));
    });
    ASSERT_TRUE(Click(L"exportbtn"));
    Control(L"advinfobtn")->SetUserData(L"https://example.org/new");
    ASSERT_TRUE(Click(L"advinfobtn"));
    Control(L"advinfobtn")->SetUserData(L"javascript:alert(1)"); // refused: no browser asked, no word
    ASSERT_TRUE(Click(L"advinfobtn"));
    // Opens the help window; the watcher above presses its two buttons, so the click returns with
    // the third message kept and the help window closed.
    ASSERT_TRUE(Click(L"registbtn"));
    setModalWindowWatcher({});

    ASSERT_EQ(seams.opened.size(), 3u);
    ASSERT_EQ(messages.size(), 3u);
    // Addresses and messages come in the same order: the betting site, the notice, the donation
    // page. The refused link left no entry in either list.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].first, browserFailureText(seams.opened[i]));
        EXPECT_NE(messages[i].first.find(L"请在浏览器中打开："), std::wstring::npos);
    }
    EXPECT_EQ(messages[0].second, hwnd);
    EXPECT_EQ(messages[1].second, hwnd);
    EXPECT_EQ(seams.opened[1], L"https://example.org/new");
    EXPECT_EQ(seams.opened[2], std::wstring(settings::donationPageUrl));
    // The modal windows disable their owner while they are open; it must take input again
    // afterwards.
    EXPECT_TRUE(IsWindowEnabled(hwnd));
}

TEST_F(MainWindow, HelpButtonOpensTheModalHelpWindow)
{
    AppState.posters.push_back({0, L"n", L"https://example.org/n", 140300});
    Open();
    // The checks stand inside the watcher and would be skipped without a word if no window opened;
    // this flag catches that.
    bool seen = false;
    setModalWindowWatcher([&](CWindowWnd& window, CPaintManagerUI& manager) {
        seen = true;
        EXPECT_EQ(GetParent(window.GetHWND()), hwnd);
        CControlUI* build = manager.FindControl(L"buildlbl");
        CControlUI* title = manager.FindControl(L"titlelbl");
        CControlUI* message = manager.FindControl(L"messagelbl");
        ASSERT_TRUE(build && title && message);
        EXPECT_EQ(build->GetText().Str(), L"Build 140223");
        EXPECT_EQ(title->GetText().Str(), L"常见问答");
        EXPECT_EQ(message->GetText().Str(), helpQuestionsAndAnswers());
        // Ends the modal loop, so that the click below returns.
        window.Close(1);
    });
    ASSERT_TRUE(Click(L"registbtn"));
    setModalWindowWatcher({});
    EXPECT_TRUE(seen);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowEnabled(hwnd)) << "the main window is enabled again";
}

TEST_F(MainWindow, CloseButtonAndSystemCloseQuitWithoutDestroyingTheWindow)
{
    Open();
    ASSERT_TRUE(Click(L"closebtn"));
    // The result 0 is the quit code. The loop also takes the quit message out of the queue, so the
    // second check below sees a new one.
    EXPECT_EQ(runLoopAtMost(3000), 0) << "the quit message ends the loop";
    EXPECT_TRUE(IsWindow(hwnd));
    // Left to the system, SC_CLOSE would become WM_CLOSE, which destroys the window as the next
    // test shows. The window must answer it by itself.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_CLOSE), 0);
    EXPECT_EQ(runLoopAtMost(3000), 0);
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(MainWindow, CloseFromElsewhereDestroysTheWindowAndQuits)
{
    Open();
    Send(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
    // Takes the quit message out here, because TearDown skips its own loop when there is no window
    // left.
    EXPECT_EQ(runLoopAtMost(3000), 0);
    hwnd = nullptr; // the object deleted itself
}

TEST_F(MainWindow, MinimiseButtonMinimises)
{
    Open();
    ASSERT_TRUE(Click(L"minbtn"));
    EXPECT_TRUE(IsIconic(hwnd));
    Send(WM_SIZE, SIZE_MINIMIZED, 0); // no region while minimised; nothing breaks
}

namespace {
// Shared by the test and the worker's threads, hence atomic. They are globals because the scorer
// is set as a plain function, which cannot carry captured state.
std::atomic<int> passesStarted{0};
std::atomic<bool> releasePasses{false};

// Counts itself first and then waits, so a test can tell that a pass has begun while its result is
// still held back.
std::optional<DrawScores> heldPass(const std::vector<DrawRecord>&)
{
    ++passesStarted;
    while (!releasePasses) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    DrawScores scores{};
    for (int i = 0; i < 6; ++i) {
        // The places 0, 5, 10, 15, 20 and 25 stand for the reds 1, 6, 11, 16, 21 and 26. The blues
        // follow the 33 reds, so 33 + 4 is blue 5.
        scores[static_cast<std::size_t>(i * 5)] = 0.9f;
    }
    scores[33 + 4] = 0.9f;
    return scores;
}

// Gives up after about five seconds. It does not run the message loop, so it suits conditions that
// the worker threads fulfil by themselves.
template <typename Condition>
bool waitFor(Condition condition)
{
    for (int i = 0; i < 1000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}
} // namespace

// A request needs the 37 newest draws: with fewer (none when the feed could not be read) the
// click says why, and no request starts.
TEST_F(MainWindow, PredictWithTooFewDrawsSaysWhy)
{
    // One fewer than needed, newest first: 14100 down to 14065.
    for (int i = 0; i < 36; ++i) {
        AppState.draws.push_back({14100 - i, 1, 2, 3, 4, 5, 6, 7});
    }
    Open();
    ShownMessages messages;
    setModalWindowWatcher([&](CWindowWnd& window, CPaintManagerUI& manager) {
        EXPECT_TRUE(answerMessage(window, manager, messages)) << "only the message window opens";
    });
    ASSERT_TRUE(Click(L"preditbtn"));
    // Having no draws at all must end the same way as having too few.
    AppState.draws.clear();
    ASSERT_TRUE(Click(L"preditbtn"));
    setModalWindowWatcher({});
    std::vector<std::wstring> shown;
    for (const auto& message : messages)
        shown.push_back(message.first);
    EXPECT_EQ(shown, (std::vector<std::wstring>(2, L"开奖数据不足，无法预测")));
    // The refusal comes before a worker is started, so there is nothing to wait for.
    EXPECT_EQ(liveWorkerCount(), 0);
    auto lock = lockPredictionList();
    EXPECT_TRUE(AppState.predictions.empty());
}

TEST_F(MainWindow, PredictButtonStartsOneRequestPerClickAndOnlyOnePredicts)
{
    for (int i = 0; i < 40; ++i) {
        AppState.draws.push_back({14100 - i, 1, 2, 3, 4, 5, 6, 7});
    }
    AppState.nextDraw = 14101;
    setDataServerBaseUrl(L"http://127.0.0.1:9"); // refused at once: the upload is lost quietly
    // Set before the click, as the request starts its passes at once.
    setPassScorer(&heldPass);
    passesStarted = 0;
    releasePasses = false;
    Open();
    ASSERT_TRUE(Click(L"preditbtn"));
    // Five passes begin while none has been let go, so they run side by side. This also makes sure
    // that the first request is at work before the second click.
    ASSERT_TRUE(waitFor([] { return passesStarted == 5; }));
    ASSERT_TRUE(Click(L"preditbtn")); // finds the mutex taken and ends
    // The second worker ends by itself while the first is still held, so the count comes back to 1
    // before any pass is released.
    EXPECT_TRUE(waitFor([] { return liveWorkerCount() == 1; }));
    releasePasses = true;
    EXPECT_TRUE(waitFor([] { return liveWorkerCount() == 0; }));
    // Put back before the ASSERT below, which could leave the test early and pass these settings
    // on to the next one.
    setPassScorer(nullptr);
    setDataServerBaseUrl(settings::dataServerBaseUrl);
    auto lock = lockPredictionList();
    ASSERT_EQ(AppState.predictions.size(), 5u);
    // The first field, the day, is taken from the result itself and so is not checked; the draw,
    // the reds and the blue are.
    EXPECT_EQ(AppState.predictions[0],
              (PredictionRecord{AppState.predictions[0][0], 14101, 1, 6, 11, 16, 21, 26, 5}));
    EXPECT_EQ(AppState.historyEnd, 5);
}

namespace {
// The first counter numbers the passes as they start, the second says how many may end. A pass
// with ticket 0 waits until passesLetGo is 1, one with ticket 4 until it is 5.
std::atomic<int> passTickets{0};
std::atomic<int> passesLetGo{0};

// Passes that end one at a time, in the order they started, as the test lets them go.
std::optional<DrawScores> oneByOnePass(const std::vector<DrawRecord>& draws)
{
    const int ticket = passTickets++;
    while (ticket >= passesLetGo) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Runs straight through when releasePasses is true, which the test sets before its click.
    return heldPass(draws);
}

// A paint writes the countdown text; nothing else here does.
bool paintedWithin(int ms)
{
    // Runs the message loop in slices of 20 ms until the text appears. The caller has to clear the
    // text first, or an earlier paint would count.
    for (int waited = 0; waited < ms && AppState.countdownText.empty(); waited += 20) {
        runLoopAtMost(20);
    }
    return !AppState.countdownText.empty();
}
} // namespace

// No tick and no mouse: each row that lands is painted at once, row by row.
TEST_F(MainWindow, EachNewPredictionRowIsPaintedAtOnce)
{
    for (int i = 0; i < 40; ++i) {
        AppState.draws.push_back({14100 - i, 1, 2, 3, 4, 5, 6, 7});
    }
    AppState.nextDraw = 14101;
    setDataServerBaseUrl(L"http://127.0.0.1:9");
    setPassScorer(&oneByOnePass);
    passTickets = 0;
    passesLetGo = 0;
    releasePasses = true;
    Open();
    ASSERT_TRUE(paintedWithin(2000)) << "the first paint";
    ASSERT_TRUE(Click(L"preditbtn"));
    // The five passes must have their tickets before the first is let go, so that one step
    // releases one row.
    ASSERT_TRUE(waitFor([] { return passTickets == 5; }));
    for (std::size_t row = 1; row <= 5; ++row) {
        AppState.countdownText.clear();
        // A short quiet time with the text cleared: a stray repaint would fill it in and make the
        // check after the release worthless.
        runLoopAtMost(60);
        EXPECT_TRUE(AppState.countdownText.empty()) << "nothing else repaints";
        ++passesLetGo;
        EXPECT_TRUE(paintedWithin(10000)) << "row " << row;
        // Ends with the round of the loop, so the worker can take the lock to add the next row.
        auto lock = lockPredictionList();
        EXPECT_EQ(AppState.predictions.size(), row);
    }
    EXPECT_TRUE(waitFor([] { return liveWorkerCount() == 0; }));
    setPassScorer(nullptr);
    setDataServerBaseUrl(settings::dataServerBaseUrl);
}

TEST_F(MainWindow, LayoutWithoutTheNamedControlsStillWorks)
{
    AppState.posters.push_back({0, L"n", L"https://example.org/n", 140300});
    setHistory(12, 2, 12);
    Open(testLayouts(L"bare"));
    CSeams seams;
    // Six ticks include the turns at 1 and 6. The notice is still marked as shown, although this
    // layout has no button to show it on.
    for (int tick = 0; tick < 6; ++tick) {
        Send(WM_TIMER, 2025);
    }
    EXPECT_EQ(AppState.posters[0].shown, 1);
    AppState.mouseInHistory = 1;
    Send(WM_MOUSEWHEEL, wheel(-120));
    EXPECT_EQ(history(), std::make_pair(1, 11));
    TNotifyUI msg;
    msg.sType = L"click";
    // Notifications without a sender, and from a control that is none of the named buttons, must
    // pass without effect.
    msg.pSender = nullptr;
    frame->Notify(msg);
    msg.pSender = frame->PaintManager().GetRoot();
    frame->Notify(msg);
    EXPECT_TRUE(seams.opened.empty());
    // The caption band does not depend on a control: the top of a bare layout still drags the
    // window.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, ScreenPoint(300, 10)), HTCAPTION);
}
