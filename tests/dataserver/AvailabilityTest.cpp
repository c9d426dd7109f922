// The server stays available: slow and idle connections past its limit, from many addresses or
// all from one (behind a proxy), do not keep a normal client out; a database that hangs holds no
// HTTP thread, its requests get 503 within the deadline while pages without it and the feed from
// memory are served, and no "ok" is lost. The time bounds asserted are generous, so that a
// loaded machine cannot fail them; bench/dataserver gives the real figures.
#include "RawHttp.h"
#include "TestDataServer.h"

#include "tests/support/SlowClients.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string feedPath = "/index.php/Index/list_data14/uid/1";

bool logHas(const std::vector<std::string>& log, const std::string& text)
{
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

long linesWith(const std::vector<std::string>& log, const std::string& text)
{
    return std::count_if(log.begin(), log.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Past the limit, as attackers would hold it: many addresses under the per-address limit each,
// or every one from the same loopback address as behind a proxy.
TEST(Availability, ANormalClientIsServedWhileSlowAndIdleConnectionsPassTheLimit)
{
    struct Case {
        const char* what;
        int perAddress; // slow connections per source address
        bool limitLoopback;
    };
    constexpr int limit = 300, dripping = 150, idle = 200;
    const long files = raiseOpenFileLimit();
    if (files < 2 * (dripping + idle) + 400)
        GTEST_SKIP() << "the limit of open files (" << files << ") is too low";
    for (const Case c : {Case{"from 40 addresses", 15, true}, Case{"all from one address", 100000, false}}) {
        CDataServiceOptions options = testServiceOptions();
        options.http.maxConnections = limit;
        options.http.limitLoopback = c.limitLoopback;
        CTestDataServer server(nullptr, options);
        ASSERT_TRUE(server.Service().PrepareStore(CStoreStart{true, {}})); // draws to serve
        server.CaptureLog();
        server.Start();
        const auto start = Clock::now();
        CSlowClients slow(server.Port(), dripping, idle, c.perAddress, 200ms);
        for (int wait = 0; wait < 100 && server.Service().OpenConnections() < limit; ++wait)
            std::this_thread::sleep_for(50ms);
        ASSERT_GE(server.Service().OpenConnections(), limit * 7 / 8) << c.what << ": the limit was not reached";
        std::this_thread::sleep_for(300ms); // the attack under way, not its first instant
        std::vector<double> seconds;
        for (int round = 0; round < 20; ++round) {
            httplib::Client client("127.0.0.1", server.Port());
            client.set_keep_alive(false);
            client.set_connection_timeout(10);
            client.set_read_timeout(10);
            const auto begin = Clock::now();
            const auto response = client.Get(feedPath);
            seconds.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
            ASSERT_TRUE(response) << c.what << ", round " << round << ": " << httplib::to_string(response.error());
            EXPECT_EQ(response->status, 200) << c.what;
            std::this_thread::sleep_for(100ms);
        }
        std::sort(seconds.begin(), seconds.end());
        EXPECT_LT(seconds[seconds.size() / 2], 1.0) << c.what << ": median of a normal client's feed";
        EXPECT_LT(seconds.back(), 5.0) << c.what << ": slowest of a normal client's feeds";
        EXPECT_GT(slow.Reopened(), 0) << c.what << ": the slow clients were never shed";
        const double lasted = std::chrono::duration<double>(Clock::now() - start).count();
        server.Stop();
        const std::vector<std::string> log = server.Log();
        EXPECT_TRUE(logHas(log, "to make room")) << c.what;
        // Thousands of connections were shed or cut: their lines are throttled to one a second per kind.
        for (const char* kind : {"closed to make room: its request headers were not in",
                                 "cut: not whole within the short deadline"})
            EXPECT_LE(linesWith(log, kind), static_cast<long>(lasted) + 2) << c.what << ": " << kind;
    }
}

// Idle keep-alive connections go first, the oldest first; then those without their headers.
TEST(Availability, IdleConnectionsAreShedFirstTheOldestFirst)
{
    CDataServiceOptions options = testServiceOptions();
    options.http.maxConnections = 8;
    options.http.pressureSeconds = 60; // the order alone, no short deadline
    options.http.idleSeconds = 60;
    CTestDataServer server(nullptr, options);
    server.Start();
    const std::string keepAlive = "GET /donate.html HTTP/1.1\r\nHost: t\r\n\r\n";
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(rawConnect(server.Port()));
        ::send(idle.back(), keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL);
        ASSERT_EQ(responseStatuses(rawReadSome(idle.back(), 2000ms)), std::vector<int>{200});
        std::this_thread::sleep_for(20ms);
    }
    std::vector<int> headers;
    for (int i = 0; i < 5; ++i) { // apart, so that the server takes them in this order
        headers.push_back(rawConnect(server.Port()));
        ::send(headers.back(), "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(400ms); // all old enough to be shed
    // At the limit of 8 the watchdog keeps 7 (7/8): the oldest idle one went.
    const auto closed = [](int fd) {
        bool ended = false;
        rawRead(fd, 100ms, &ended);
        return ended;
    };
    EXPECT_TRUE(closed(idle[0]));
    EXPECT_FALSE(closed(idle[1]));
    // Each new one takes the place of the oldest idle one, then of the oldest without headers.
    const std::string get = "GET /donate.html HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    std::vector<int> comers;
    for (int i = 0; i < 4; ++i) {
        comers.push_back(rawConnect(server.Port()));
        ::send(comers.back(), "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_TRUE(closed(idle[1]));
    EXPECT_TRUE(closed(idle[2]));
    EXPECT_TRUE(closed(headers[0]));
    EXPECT_FALSE(closed(headers[1]));
    EXPECT_FALSE(closed(comers.back()));
    EXPECT_EQ(responseStatuses(rawExchange(server.Port(), get)), std::vector<int>{200});
    for (const std::vector<int>* fds : {&idle, &headers, &comers})
        for (int fd : *fds)
            ::close(fd);
}

// A request whose headers drip: cut after 10 s normally, after 2 s once past 3/4 of the limit.
TEST(Availability, PastThreeQuartersOfTheLimitHeadersMustComeQuickly)
{
    struct Case {
        int limit;
        bool cutSoon;
    };
    for (const Case c : {Case{8, true}, Case{100, false}}) {
        CDataServiceOptions options = testServiceOptions();
        options.http.maxConnections = c.limit;
        options.http.pressureSeconds = 1;
        CTestDataServer server(nullptr, options);
        server.Start();
        std::vector<int> slow;
        for (int i = 0; i < 7; ++i) {
            slow.push_back(rawConnect(server.Port()));
            ::send(slow.back(), "GET / HTTP/1.1\r\nX-A: ", 21, MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(2500ms);
        int cut = 0;
        for (int fd : slow) {
            bool ended = false;
            rawRead(fd, 50ms, &ended);
            cut += ended;
            ::close(fd);
        }
        EXPECT_EQ(cut, c.cutSoon ? 7 : 0) << "limit " << c.limit;
    }
}

// Writers that queue behind one waiting for another process's lock each wait only as long as
// their request may: every one gives up by its deadline, reporting the store unavailable (503),
// instead of the second waiting for the first's whole busy timeout and then for its own.
TEST(Availability, WritersWaitingForTheDatabaseGiveUpByTheirDeadline)
{
    CTestDataServer server;
    const auto upload = [](std::int32_t uid) {
        CUploadForm form;
        form.day = 20240710;
        form.uid = uid;
        form.draw = 2024079;
        form.entries.push_back({3, 7, 12, 19, 25, 31, 9});
        return form;
    };
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(server.Database().c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    constexpr auto deadline = 800ms; // well below the busy timeout of 3 s
    struct CWrite {
        bool stored = true;
        StoreFailure failure = StoreFailure::none;
        double seconds = 0;
    };
    std::vector<CWrite> writes(4);
    std::vector<std::thread> writers;
    for (std::size_t i = 0; i < writes.size(); ++i)
        writers.emplace_back([&, i] {
            const auto begin = Clock::now();
            const CStoreDeadline by(begin + deadline);
            writes[i].stored = server.Store().AddPredictions(upload(900 + static_cast<std::int32_t>(i)), 0);
            writes[i].failure = lastStoreFailure();
            writes[i].seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        });
    for (std::thread& t : writers)
        t.join();
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    for (const CWrite& w : writes) {
        EXPECT_FALSE(w.stored);
        EXPECT_EQ(w.failure, StoreFailure::unavailable);
        // Not the 3 s busy timeout, nor that of each writer before it.
        EXPECT_LT(w.seconds, 2.5);
    }
    // Without a deadline the store waits its usual timeouts, and writes once the lock is gone.
    EXPECT_TRUE(server.Store().AddPredictions(upload(999), 0));
}

class StoreHang : public CBothStores {
protected:
    struct CAnswer {
        int status = -1;
        double seconds = 0;
        std::string retryAfter, age;
        std::string body;
    };
    CAnswer Ask(const std::string& method, const std::string& path, const std::string& body = "")
    {
        httplib::Client client("127.0.0.1", server.Port());
        client.set_read_timeout(30);
        const auto begin = Clock::now();
        const auto response = method == "GET" ? client.Get(path)
                                              : client.Post(path, body, "application/x-www-form-urlencoded");
        CAnswer answer;
        answer.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (response) {
            answer.status = response->status;
            answer.retryAfter = response->get_header_value("Retry-After");
            answer.age = response->get_header_value("Age");
            answer.body = response->body;
        }
        return answer;
    }
    std::string Upload(int n)
    {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%02d,07,12,19,25,31,09|", 1 + n % 2);
        return "day=" + std::to_string(20240701 + n % 28) + "&uid=" + std::to_string(500 + n) +
               "&draw=" + std::to_string(nextDraw) + "&exports=" + entry;
    }
    std::int32_t nextDraw = 0; // after the newest stored draw

    CTestDataServer server{GetParam(), nullptr, nullptr, [] {
                               CDataServiceOptions options = testServiceOptions();
                               options.http.workMs = CHttpEngineOptions().workMs; // the usual deadline
                               return options;
                           }()};
};
QUORVEL_BOTH_STORES(StoreHang);

// SQLite: another process holds the write lock; PostgreSQL: its server is stopped (SIGSTOP), as a
// hung host or a partition without resets leaves it.
TEST_P(StoreHang, UploadsGet503InTimePagesAndTheHeldFeedAreServedAndNoOkIsLost)
{
    ASSERT_TRUE(server.Service().PrepareStore(CStoreStart{true, {}})); // draws to serve
    const std::optional<std::vector<CStoredDraw>> newest = server.Store().NewestDraws(1);
    ASSERT_TRUE(newest && !newest->empty());
    nextDraw = newest->front().numbers[0] + 1;
    server.Start();
    ASSERT_EQ(Ask("GET", feedPath).status, 200); // the shared part is now held in memory
    std::vector<int> taken; // the uploads answered ok
    for (int n = 0; n < 3; ++n)
        if (Ask("POST", "/Post/post_exports2", Upload(n)).status == 200)
            taken.push_back(n);
    ASSERT_EQ(taken.size(), 3u);

    sqlite3* locker = nullptr;
    if (GetParam() == StoreKind::sqlite) {
        ASSERT_EQ(sqlite3_open(server.Database().c_str(), &locker), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        ASSERT_GT(CLocalPostgres::Shared().SignalAll(SIGSTOP), 0);
    }
    std::vector<std::pair<int, CAnswer>> uploads;
    std::vector<std::thread> posting;
    std::mutex uploadsMutex;
    for (int n = 3; n < 11; ++n)
        posting.emplace_back([&, n] {
            const CAnswer answer = Ask("POST", "/Post/post_exports2", Upload(n));
            std::lock_guard<std::mutex> lock(uploadsMutex);
            uploads.emplace_back(n, answer);
        });
    std::this_thread::sleep_for(200ms);
    const CAnswer donate = Ask("GET", "/donate.html");
    const CAnswer feed = Ask("GET", feedPath);
    for (std::thread& t : posting)
        t.join();

    EXPECT_EQ(donate.status, 200);
    EXPECT_LT(donate.seconds, 1.0) << "a page without the database waits on nothing";
    EXPECT_EQ(feed.status, 200) << "the feed's shared part from memory";
    EXPECT_NE(feed.body.find("<data>"), std::string::npos);
    for (const auto& [n, answer] : uploads) {
        if (answer.status == 200) {
            taken.push_back(n); // a SQLite write that got in before the lock
            continue;
        }
        EXPECT_EQ(answer.status, 503);
        EXPECT_FALSE(answer.retryAfter.empty());
        EXPECT_LT(answer.seconds, 12.0) << "answered by the deadline (6 s), never left hanging";
    }
    if (GetParam() == StoreKind::postgres) {
        EXPECT_FALSE(feed.age.empty()) << "the feed from memory says how old it is";
        const CAnswer status = Ask("GET", "/");
        EXPECT_EQ(status.status, 503);
        EXPECT_NE(status.body.find("served from memory"), std::string::npos) << status.body;
    }

    if (locker) {
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(locker);
    } else {
        CLocalPostgres::Shared().SignalAll(SIGCONT);
    }
    // Everything works again, and every "ok" was stored.
    bool recovered = false;
    for (int round = 0; round < 100 && !recovered; ++round) {
        recovered = Ask("POST", "/Post/post_exports2", Upload(20)).status == 200;
        if (!recovered)
            std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(recovered);
    taken.push_back(20);
    EXPECT_EQ(Ask("GET", feedPath).status, 200);
    for (int n : taken) {
        const std::optional<CFeedSnapshot> stored = server.Store().ReadFeed(500 + n, 0);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->predictions.size(), 1u) << "upload " << n << " was answered ok";
    }
}

} // namespace
