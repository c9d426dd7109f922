// Every "ok" is on disk: the real server killed with SIGKILL in the middle of concurrent uploads
// keeps every upload it acknowledged, and its database stays whole. A database with a damaged
// page is refused at start-up instead of being served.
#include "RawHttp.h"
#include "TestDataServer.h"

#include "dataserver/store/SqliteDrawStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string program = QUORVEL_BIN_DIR "/quorvel-dataserver";

// The port a freshly started server says it listens on; 0 when it does not say so in time.
int listeningPort(CChildProcess& server)
{
    const std::string marker = "listening on 127.0.0.1 port ";
    if (!server.WaitForError(marker, 60s))
        return 0;
    const std::string& text = server.ErrorText();
    return std::atoi(text.c_str() + text.find(marker) + marker.size());
}

std::string httpPost(const std::string& body)
{
    return "POST /Post/post_exports2 HTTP/1.1\r\nHost: t\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The newest draw of the feed: the uploads are for the one after it.
int newestDraw(int port)
{
    const std::string answer = rawExchange(
        port, "GET /index.php/Index/list_data14/uid/0 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
        10000ms);
    const std::size_t data = answer.find("<data><draw>");
    return data == std::string::npos ? 0 : std::atoi(answer.c_str() + data + 12);
}

// Reads one response; true when it is 200 with the body "ok".
bool answeredOk(int fd)
{
    std::string answer;
    while (true) {
        const std::size_t end = answer.find("\r\n\r\n");
        if (end != std::string::npos) {
            const std::size_t field = answer.find("Content-Length: ");
            const std::size_t length =
                field < end ? std::strtoul(answer.c_str() + field + 16, nullptr, 10) : 0;
            if (answer.size() >= end + 4 + length)
                return answer.rfind("HTTP/1.1 200", 0) == 0 && answer.compare(end + 4, length, "ok") == 0;
        }
        const std::string more = rawReadSome(fd, 10000ms);
        if (more.empty())
            return false;
        answer += more;
    }
}

// One acknowledged prediction: uid and the entry's first red and blue (the rest follow from them).
using CAcknowledged = std::tuple<std::int32_t, int, int>;

// Posts one-prediction uploads on one kept-alive connection until the server goes away; returns
// those answered "ok". Every upload differs, so none is taken for a repeat of another.
std::vector<CAcknowledged> postUntilGone(int port, std::int32_t uid, int draw)
{
    std::vector<CAcknowledged> acknowledged;
    const int fd = rawConnect(port);
    if (fd < 0)
        return acknowledged;
    for (int k = 0; k < 28 * 16; ++k) {
        const int red = 1 + k / 16, blue = 1 + k % 16;
        char body[128];
        std::snprintf(body, sizeof body,
                      "day=20240101&uid=%d&draw=%d&exports=%02d,%02d,%02d,%02d,%02d,%02d,%02d|", uid, draw,
                      red, red + 1, red + 2, red + 3, red + 4, red + 5, blue);
        const std::string request = httpPost(body);
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            break;
        if (!answeredOk(fd))
            break;
        acknowledged.emplace_back(uid, red, blue);
    }
    ::close(fd);
    return acknowledged;
}

std::string pragma(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

TEST(Durability, EveryOkSurvivesAKillDuringConcurrentUploads)
{
    const CTempFolder folder;
    const std::string database = folder.File("data.sqlite3");
    constexpr int rounds = 3, writers = 8;
    std::vector<CAcknowledged> all;
    for (int round = 0; round < rounds; ++round) {
        CChildProcess server({program, "--database", database, "--port", "0", "--uploads-per-uid", "0"});
        ASSERT_TRUE(server.Started());
        const int port = listeningPort(server);
        ASSERT_GT(port, 0) << server.ErrorText();
        const int draw = newestDraw(port) + 1;
        ASSERT_GT(draw, 1);
        std::vector<std::vector<CAcknowledged>> acknowledged(writers);
        std::vector<std::thread> threads;
        for (int t = 0; t < writers; ++t)
            threads.emplace_back([&, t] { acknowledged[t] = postUntilGone(port, 1000 * round + t, draw); });
        std::this_thread::sleep_for(1500ms);
        kill(server.Pid(), SIGKILL);
        for (std::thread& thread : threads)
            thread.join();
        server.WaitForExit(60s);
        for (const auto& list : acknowledged)
            all.insert(all.end(), list.begin(), list.end());
    }
    ASSERT_GT(all.size(), 0u) << "no upload was acknowledged";
    EXPECT_EQ(pragma(database, "PRAGMA integrity_check"), "ok");

    std::string problem;
    const std::unique_ptr<CSqliteDrawStore> store = CSqliteDrawStore::Open(database, &problem);
    ASSERT_TRUE(store) << problem;
    store->SetRetention({1000, 1000});
    std::set<CAcknowledged> stored;
    for (int round = 0; round < rounds; ++round)
        for (int t = 0; t < writers; ++t) {
            const std::optional<CFeedSnapshot> feed = store->ReadFeed(1000 * round + t, 0);
            ASSERT_TRUE(feed);
            for (const PredictionRecord& p : feed->predictions)
                stored.emplace(1000 * round + t, p[record::predictionFirstRed], p[record::predictionBlue]);
        }
    std::size_t missing = 0;
    for (const CAcknowledged& a : all)
        missing += stored.count(a) == 0;
    EXPECT_EQ(missing, 0u) << "of " << all.size() << " acknowledged uploads";
}

TEST(Durability, ADatabaseWithADamagedPageIsRefusedAtStartUp)
{
    const CTempFolder folder;
    const std::string database = folder.File("data.sqlite3");
    {
        const std::unique_ptr<CSqliteDrawStore> store = CSqliteDrawStore::Open(database);
        ASSERT_TRUE(store);
        std::vector<CStoredDraw> rows;
        for (int n = 1; n <= 150; ++n) {
            CStoredDraw draw;
            draw.numbers = {24000 + n, 1, 2, 3, 4, 5, 6, 7};
            draw.winner = {24000 + n, 0, 0, 20240101 + n % 28};
            rows.push_back(draw);
        }
        ASSERT_TRUE(store->MergeDraws(rows, std::nullopt));
    } // the last connection closes: everything is in the main file
    const int pageSize = std::atoi(pragma(database, "PRAGMA page_size").c_str());
    ASSERT_GT(pageSize, 0);
    {
        std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(2 * pageSize); // the third page: a table's b-tree page
        const std::string garbage(static_cast<std::size_t>(pageSize) / 2, '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    std::string problem;
    EXPECT_FALSE(CSqliteDrawStore::Open(database, &problem));
    EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;

    // The program says so and serves nothing.
    const std::string out = commandOutput("'" + program + "' --database '" + database +
                                          "' --port 0 serve 2>&1; echo \"[exit $?]\"");
    EXPECT_NE(out.find("the database is damaged"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 1]"), std::string::npos) << out;
    EXPECT_EQ(out.find("listening"), std::string::npos) << out;
}

// A file of 0 bytes at the database's place was a database once: it is refused, never taken for
// a new store with a sample history, and left as it is.
TEST(Durability, AnEmptyDatabaseFileIsRefused)
{
    const CTempFolder folder;
    const std::string database = folder.File("data.sqlite3");
    std::ofstream(database).close();
    std::string problem;
    EXPECT_FALSE(CSqliteDrawStore::Open(database, &problem));
    EXPECT_NE(problem.find("empty (0 bytes)"), std::string::npos) << problem;
    const std::string out = commandOutput("'" + program + "' --database '" + database +
                                          "' --port 0 serve 2>&1; echo \"[exit $?]\"");
    EXPECT_NE(out.find("empty (0 bytes)"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 1]"), std::string::npos) << out;
    EXPECT_EQ(std::filesystem::file_size(database), 0u);
}

// A byte changed inside a stored draw passes SQLite's checks: the feed leaves the row out and
// says so in the log instead of serving a red 99.
TEST(Durability, AStoredDrawThatIsNoDrawIsLeftOutOfTheFeedAndLogged)
{
    CTestDataServer server;
    std::vector<CStoredDraw> rows;
    for (int n = 1; n <= 5; ++n) {
        CStoredDraw draw;
        draw.numbers = {24000 + n, 1, 2, 3, 4, 5, 6 + n, 7};
        draw.winner = {24000 + n, 0, 0, 20240101 + n};
        rows.push_back(draw);
    }
    ASSERT_TRUE(server.Store().MergeDraws(rows, std::nullopt));
    const struct {
        int issue;
        const char* change;
    } damage[] = {{24002, "red1 = 99"}, {24003, "red2 = red1"}, {24004, "blue = 0"}, {24005, "open_day = 20241399"}};
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server.Database().c_str(), &db), SQLITE_OK);
    for (const auto& d : damage)
        EXPECT_EQ(sqlite3_exec(db, ("UPDATE draws SET " + std::string(d.change) + " WHERE issue = " +
                                    std::to_string(d.issue)).c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    sqlite3_close(db);
    server.CaptureLog();
    server.Start();
    const std::string feed =
        rawExchange(server.Port(), "GET /index.php/Index/list_data14/uid/1 HTTP/1.1\r\nHost: t\r\n"
                                   "Connection: close\r\n\r\n");
    EXPECT_EQ(responseStatuses(feed), std::vector<int>{200});
    EXPECT_NE(feed.find("<draw>24001</draw>"), std::string::npos) << feed;
    for (const auto& d : damage) {
        EXPECT_EQ(feed.find("<draw>" + std::to_string(d.issue) + "</draw>"), std::string::npos) << d.change;
        const std::vector<std::string> log = server.Log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find("the stored draw " + std::to_string(d.issue) + " is left out of the feed") !=
                   std::string::npos;
        })) << d.change;
    }
    EXPECT_EQ(feed.find("<redball1>99</redball1>"), std::string::npos);
}

// Sets or clears the immutable flag of a file (chattr +i); false when the file system or the
// user cannot.
bool setImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// SQLite maps its WAL index (the -shm file); written through the mapping, an immutable file kills
// the process with SIGBUS. The server refuses the database calls instead: the upload gets 500,
// the feed comes from memory, and all works again once the file may be written.
TEST(Durability, AnUnwritableWalIndexFailsTheUploadAndKillsNothing)
{
    CTestDataServer server;
    ASSERT_TRUE(server.Service().PrepareStore(CStoreStart{true, {}}));
    const std::int32_t draw = server.Store().NewestDraws(1)->front().numbers[0] + 1;
    server.Start();
    const auto upload = [&](int uid) {
        const std::string body = "day=20270104&uid=" + std::to_string(uid) + "&draw=" + std::to_string(draw) +
                                 "&exports=03,07,12,19,25,31,09|";
        return responseStatuses(rawExchange(
            server.Port(), "POST /Post/post_exports2 HTTP/1.1\r\nHost: t\r\nConnection: close\r\nContent-Type: "
                           "application/x-www-form-urlencoded\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body));
    };
    const std::string feed =
        "GET /index.php/Index/list_data14/uid/1 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(upload(1), std::vector<int>{200});
    ASSERT_EQ(responseStatuses(rawExchange(server.Port(), feed)), std::vector<int>{200}); // now held
    const std::string shm = server.Database() + "-shm";
    if (!setImmutable(shm, true))
        GTEST_SKIP() << "cannot make " << shm << " immutable here (not root, or the file system cannot)";
    const std::vector<int> refused = upload(2);
    const std::string served = rawExchange(server.Port(), feed);
    setImmutable(shm, false);
    EXPECT_EQ(refused, std::vector<int>{500});
    EXPECT_EQ(responseStatuses(served), std::vector<int>{200});
    EXPECT_NE(served.find("Age: "), std::string::npos) << "the feed from memory";
    EXPECT_EQ(upload(3), std::vector<int>{200}) << "the process lives and writes again";
    EXPECT_EQ(server.Store().Status()->predictions, 2);
}

} // namespace
