// When the server syncs by itself, and how fresh it says its data is.
#include "ResultsSource.h"
#include "TestDataServer.h"

#include "core/DrawCalendar.h"
#include "dataserver/StoreCommands.h"
#include "dataserver/service/Pages.h"
#include "dataserver/sync/SyncScheduler.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr std::int64_t minute = 60;
const std::int64_t tuesday = beijingDrawTime(20240709); // 2024-07-09 21:30 Beijing time
const std::int64_t thursday = beijingDrawTime(20240711);

TEST(SyncPlan, CatchesUpAtStartUpThenWaitsForTheDrawTime)
{
    CSyncPlan plan;
    const std::int64_t evening = tuesday - 60 * minute;
    EXPECT_EQ(plan.NextAttempt(evening, 20240707), evening); // at once at start-up
    plan.Attempted(evening);
    EXPECT_EQ(plan.NextAttempt(evening, 20240707), tuesday + 5 * minute); // Sunday's draw is in
}

TEST(SyncPlan, BacksOffAfterADrawTimeUntilTheDrawIsIn)
{
    CSyncPlan plan;
    plan.Attempted(tuesday - 60 * minute);
    // Each attempt finds the draw missing; the next one comes 5, 10, 20, 40 minutes later,
    // then every hour.
    const std::int64_t expected[] = {5, 10, 20, 40, 80, 140, 200, 260};
    std::int64_t now = tuesday + 5 * minute;
    for (std::int64_t at : expected) {
        ASSERT_EQ(now, tuesday + at * minute);
        EXPECT_EQ(plan.NextAttempt(now, 20240707), now); // due now
        plan.Attempted(now);
        now = plan.NextAttempt(now, 20240707);
    }
    EXPECT_EQ(now, tuesday + 320 * minute);
    // In at last: nothing more until after Thursday's draw time.
    EXPECT_EQ(plan.NextAttempt(now, 20240709), thursday + 5 * minute);
}

TEST(SyncPlan, ACatchUpJustAfterTheDrawTimeDoesNotStartTheBackOff)
{
    CSyncPlan early;
    early.Attempted(tuesday + 1 * minute);
    EXPECT_EQ(early.NextAttempt(tuesday + 1 * minute, 20240707), tuesday + 5 * minute);

    // A start-up the next morning with Tuesday's draw missing backs off from there.
    CSyncPlan late;
    const std::int64_t morning = tuesday + 12 * 60 * minute;
    late.Attempted(morning);
    EXPECT_EQ(late.NextAttempt(morning, 20240707), morning + 5 * minute);
}

class SyncScheduler : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.Set(tuesday + 1 * minute);
        source.SetDraws({noticeDraw("2024077", "2024-07-07", "01,04,06,14,17,22", "08", "2382512560")});
        ASSERT_TRUE(server.Store().SetSourceUrl(source.Url()));
    }

    CSyncScheduler::Log log()
    {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.push_back(line);
        };
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(linesMutex);
        return lines;
    }

    CResultsSource source;
    CTestClock clock;
    CTestDataServer server{clock.Function()};
    CInProcessSyncGuard guard;
    CSyncOptions options;
    std::mutex linesMutex;
    std::vector<std::string> lines;
};

TEST_F(SyncScheduler, FollowsThePlanOnTheInjectedClock)
{
    CSyncScheduler scheduler(server.Store(), guard, clock.Function(), log(), options);
    std::vector<int> added; // what each sync told the hook that follows it
    scheduler.OnSynced(
        [&added](const CSyncReport& report, const std::atomic<bool>&) { added.push_back(report.added); });
    EXPECT_EQ(scheduler.Step(), tuesday + 5 * minute); // the catch-up; Tuesday's draw not out yet
    EXPECT_EQ(scheduler.Attempts(), 1);
    EXPECT_EQ(server.Store().Status()->newestIssue, 24077);
    EXPECT_EQ(scheduler.Step(), tuesday + 5 * minute); // not due: no attempt
    EXPECT_EQ(scheduler.Attempts(), 1);

    clock.Set(tuesday + 5 * minute);
    EXPECT_EQ(scheduler.Step(), tuesday + 10 * minute);
    clock.Set(tuesday + 10 * minute);
    EXPECT_EQ(scheduler.Step(), tuesday + 20 * minute);

    source.SetDraws({noticeDraw("2024078", "2024-07-09", "05,09,14,21,22,26", "12", "2329005428"),
                     noticeDraw("2024077", "2024-07-07", "01,04,06,14,17,22", "08", "2382512560")});
    clock.Set(tuesday + 20 * minute);
    EXPECT_EQ(scheduler.Step(), thursday + 5 * minute); // in: wait for Thursday
    EXPECT_EQ(scheduler.Attempts(), 4);
    EXPECT_EQ(server.Store().Status()->newestIssue, 24078);
    EXPECT_EQ(server.Store().Status()->lastSyncSuccess, tuesday + 20 * minute);

    // One line per attempt, each with its result.
    const std::vector<std::string> logged = Lines();
    ASSERT_EQ(logged.size(), 4u);
    for (const std::string& line : logged) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.rfind("sync: 1 page", 0), 0u) << line;
        EXPECT_EQ(line.find("name=ssq"), std::string::npos) << line; // the query stays out of the log
    }
    EXPECT_NE(logged[3].find("1 added"), std::string::npos) << logged[3];
    EXPECT_EQ(added, (std::vector<int>{1, 0, 0, 1}));
}

TEST_F(SyncScheduler, NoSecondSyncWhileOneRuns)
{
    CSyncScheduler scheduler(server.Store(), guard, clock.Function(), log(), options);
    ASSERT_TRUE(guard.TryBegin()); // a sync of someone else's
    scheduler.Step();
    guard.End();
    EXPECT_EQ(source.Requests(), 0);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].rfind("sync skipped: another sync is running", 0), 0u) << Lines()[0];
}

TEST_F(SyncScheduler, AFailingOrHangingSourceNeverStopsTheServing)
{
    server.Start();
    source.SetAnswer("<html>try again later</html>");
    source.Hold();
    CSyncScheduler scheduler(server.Store(), guard, clock.Function(), log(), options);
    scheduler.Start(1);
    for (int i = 0; i < 3000 && source.Requests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(source.Requests(), 1); // the catch-up hangs in the source
    httplib::Client client("127.0.0.1", server.Port());
    const auto feed = client.Get("/index.php/Index/list_data14/uid/1");
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->status, 200);
    source.Release();
    for (int i = 0; i < 3000 && Lines().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].rfind("sync failed: page 1: the answer is not JSON but a web page", 0), 0u)
        << Lines()[0];
    EXPECT_EQ(client.Get("/index.php/Index/list_data14/uid/1")->status, 200);

    // Stopping ends an attempt that hangs.
    source.Hold();
    clock.Set(tuesday + 5 * minute);
    for (int i = 0; i < 3000 && source.Requests() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(source.Requests(), 2);
    scheduler.Stop();
    EXPECT_EQ(Lines().size(), 2u);
}

struct CFreshnessCase {
    const char* name;
    std::int32_t newestDay; // 0: no draws
    std::int64_t now;
    int check; // exit status of status --check
    const char* said;
    const char* shown; // on the status page
};

TEST(Freshness, StatusCheckSaysWhetherTheDataIsOverdue)
{
    const CFreshnessCase cases[] = {
        {"Tuesday's draw in", 20240709, tuesday + 30 * minute, 0, "freshness: current", "最新"},
        {"Tuesday's draw missing within the grace time", 20240707, tuesday + 179 * minute, 0,
         "freshness: current", "最新"},
        {"Tuesday's draw missing for more than 3 hours", 20240707, tuesday + 181 * minute, 1,
         "overdue: no result stored for the draw of 2024-07-09 (due by 2024-07-10 00:30:00 +0800)",
         "<strong>已过期</strong>：2024-07-09 的开奖结果尚未获取"},
        {"Tuesday's draw in on Thursday morning", 20240709, thursday - 12 * 60 * minute, 0, "current",
         "最新"},
        {"no draws at all", 0, tuesday, 1, "overdue: no real results stored", "尚无真实开奖结果"},
    };
    for (const CFreshnessCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDataServer server;
        if (c.newestDay != 0) {
            CStoredDraw draw;
            draw.numbers = {24000 + c.newestDay % 100, 1, 2, 3, 4, 5, 6, 7};
            draw.winner = {draw.numbers[0], 0, 0, c.newestDay};
            ASSERT_TRUE(server.Store().MergeDraws({draw}, std::nullopt));
        }
        std::ostringstream out, err;
        EXPECT_EQ(runStoreCommand(server.Store(), "status", {"--check"}, out, err, c.now), c.check);
        EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
        std::ostringstream plain;
        EXPECT_EQ(runStoreCommand(server.Store(), "status", {}, plain, err, c.now), 0); // only --check fails
        const std::string page = statusPage(*server.Store().Status(), c.now);
        EXPECT_NE(page.find(c.shown), std::string::npos) << page;
    }
}

TEST(Freshness, SampleDataIsNoRealResult)
{
    CTestClock clock;
    CTestDataServer server(clock.Function());
    ASSERT_TRUE(server.Service().PrepareStore(CStoreStart{true, {}}));
    std::ostringstream out, err;
    EXPECT_EQ(runStoreCommand(server.Store(), "status", {"--check"}, out, err, clock.Now()), 1);
    EXPECT_NE(out.str().find("no real results"), std::string::npos) << out.str();
    EXPECT_EQ(runStoreCommand(server.Store(), "status", {"--loud"}, out, err, clock.Now()), 2);
}

} // namespace
