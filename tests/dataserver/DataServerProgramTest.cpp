// The data server program as an operator runs it: sync stores the source, status --check answers
// by its exit status, serve --sync follows the stored source, dates are yyyy-mm-dd and times
// carry their zone in status and in the log, and a database is made only in a folder that
// exists.
#include "ResultsSource.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program = QUORVEL_BIN_DIR "/quorvel-dataserver";

// Standard output and error of one command, then "[exit N]".
std::string run(const std::string& database, const std::string& arguments)
{
    return commandOutput("'" + program + "' --database '" + database + "' " + arguments +
                         " 2>&1; echo \"[exit $?]\"");
}

TEST(DataServerProgram, SyncStoresTheSourceAndServeSyncFollowsIt)
{
    CResultsSource source;
    source.SetDraws({noticeDraw("2024078", "2024-07-09(二)", "05,09,14,21,22,26", "12", "2329005428"),
                     noticeDraw("2024077", "2024-07-07(日)", "01,04,06,14,17,22", "08", "2382512560")});
    const CTempFolder folder;
    const std::string database = folder.File("data.sqlite3");

    std::string out = run(database, "serve --sync");
    EXPECT_NE(out.find("no results source stored"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 2]"), std::string::npos) << out;

    out = run(database, "sync --source '" + source.Url() + "'");
    EXPECT_NE(out.find("sync: 1 page, 2 draws read: 2 added"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 0]"), std::string::npos) << out;

    out = run(database, "status --check"); // results of 2024 are long overdue
    EXPECT_NE(out.find("freshness: overdue"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 1]"), std::string::npos) << out;
    // Issues as the operator writes them, days as yyyy-mm-dd, times with their zone.
    EXPECT_NE(out.find("\nnewest: 2024078 on 2024-07-09\n"), std::string::npos) << out;
    EXPECT_TRUE(
        std::regex_search(out, std::regex(R"(\nlast sync: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0800, )"
                                          R"(last successful: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0800\n)")))
        << out;

    const int asked = source.Requests();
    CChildProcess serve({program, "--database", database, "--port", "0", "serve", "--sync"});
    ASSERT_TRUE(serve.Started());
    ASSERT_TRUE(serve.WaitForError("sync: 1 page", std::chrono::seconds(60))) << serve.ErrorText();
    EXPECT_GT(source.Requests(), asked); // the catch-up at start-up
    EXPECT_EQ(serve.ErrorText().find("name=ssq"), std::string::npos) << serve.ErrorText();
    const std::string marker = "listening on 127.0.0.1 port ";
    const std::size_t at = serve.ErrorText().find(marker);
    ASSERT_NE(at, std::string::npos) << serve.ErrorText();
    httplib::Client client("127.0.0.1", std::atoi(serve.ErrorText().c_str() + at + marker.size()));
    ASSERT_TRUE(client.Get("/"));
    ASSERT_TRUE(serve.WaitForError("GET / 200", std::chrono::seconds(30))) << serve.ErrorText();
    // The sync's lines and the request's, each stamped with its zone.
    std::istringstream lines(serve.ErrorText());
    int stamped = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("sync: ") == std::string::npos && line.find("GET / 200") == std::string::npos)
            continue;
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0800 )")))
            << line;
        ++stamped;
    }
    EXPECT_GE(stamped, 2) << serve.ErrorText();
    kill(serve.Pid(), SIGTERM);
    EXPECT_EQ(serve.WaitForExit(std::chrono::seconds(60)), 0);
}

// A mistyped --database would otherwise become a new, empty database that status reports as
// "draws: 0" and serve serves: a folder that does not exist is refused, naming it, whatever the
// command; a new database is made only in a folder that exists.
TEST(DataServerProgram, ADatabaseInAFolderThatDoesNotExistIsRefused)
{
    const CTempFolder folder;
    const std::string history = folder.File("history.txt");
    std::ofstream(history) << "2024001 2024-01-02 01 02 03 04 05 06 07 06 05 04 03 02 01 300 1000 1 6000000 "
                              "1 1 1 1 1 1 1 1 1 1\n";
    std::ofstream(folder.File("plain-file")) << "not a folder";
    struct Case {
        std::string database;
        std::string missing; // the folder the message names
    };
    const Case cases[] = {
        {folder.File("missing/deeper/data.sqlite3"), folder.File("missing/deeper")},
        {folder.File("plain-file/data.sqlite3"), folder.File("plain-file")},
    };
    for (const Case& c : cases) {
        for (const std::string& command :
             std::vector<std::string>{"status", "serve", "import '" + history + "'", "list-notices"}) {
            SCOPED_TRACE(c.database + " " + command);
            const std::string out = run(c.database, command);
            EXPECT_NE(out.find("no folder " + c.missing + " for the database " + c.database),
                      std::string::npos)
                << out;
            EXPECT_TRUE(out.ends_with("[exit 2]\n")) << out;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing"))) << "no folder was made";

    const std::string database = folder.File("data.sqlite3");
    const std::string out = run(database, "status");
    EXPECT_NE(out.find("\ndraws: "), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("[exit 0]\n")) << out;
    EXPECT_TRUE(std::filesystem::is_regular_file(database)) << "a new database in a folder that exists";
}

// The feed of a server started on `database` with `serveArguments`, fetched once it listens;
// empty when it did not start. The server is stopped again.
std::string servedFeed(const std::string& database, const std::vector<std::string>& serveArguments)
{
    std::vector<std::string> command{program, "--database", database, "--port", "0", "serve"};
    command.insert(command.end(), serveArguments.begin(), serveArguments.end());
    CChildProcess serve(command);
    if (!serve.Started() || !serve.WaitForError("listening on 127.0.0.1 port ", std::chrono::seconds(60)))
        return {};
    const std::string log = serve.ErrorText();
    const int port = std::atoi(log.c_str() + log.find("listening on 127.0.0.1 port ") + 28);
    httplib::Client client("127.0.0.1", port);
    const auto feed = client.Get("/index.php/Index/list_data14/uid/7");
    kill(serve.Pid(), SIGTERM);
    serve.WaitForExit(std::chrono::seconds(60));
    return feed && feed->status == 200 ? feed->body : std::string();
}

// A new database serves the published history of data/ from the first start; the generated
// sample only when asked for, and marked; never in place of real results.
TEST(DataServerProgram, AnEmptyDatabaseServesThePublishedHistoryAndTheSampleOnlyOnRequest)
{
    const CTempFolder folder;
    const std::string real = folder.File("real.sqlite3");
    const std::string feed = servedFeed(real, {});
    // The newest draw of data/, 26096 of 2026-08-20: numbers and date only, so no jackpot
    // result; the pool published last is of 2024-07-09, not of that draw, so none.
    EXPECT_NE(feed.find("<winner><draw>26096</draw><openday>20260820</openday></winner>"), std::string::npos)
        << feed.substr(0, 600);
    EXPECT_EQ(feed.find("<data>"), feed.find("<data><draw>26096</draw><redball1>01</redball1>"));
    EXPECT_EQ(feed.find("<pool>"), std::string::npos);
    EXPECT_EQ(feed.find("<sample>"), std::string::npos);
    std::string out = run(real, "status");
    EXPECT_NE(out.find("3493"), std::string::npos) << out;
    EXPECT_NE(out.find("prize pool: 2329005428 yuan after the draw of 2024-07-09, older than the newest draw"),
              std::string::npos)
        << out;

    out = run(real, "serve --sample");
    EXPECT_NE(out.find("--sample needs a database without real results"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 1]"), std::string::npos) << out;

    const std::string sample = servedFeed(folder.File("sample.sqlite3"), {"--sample"});
    EXPECT_NE(sample.find("<sample>1</sample>"), std::string::npos) << sample.substr(0, 600);
    EXPECT_NE(sample.find("<pool>"), std::string::npos) << "the sample's pool is of its newest draw";
    EXPECT_NE(sample.find("<winners>"), std::string::npos);
}

// What `status` says of the pool agrees with the feed: the feed sends it only with the newest
// draw, and `status` says so whenever it does not, whatever the day stored with the pool.
TEST(DataServerProgram, StatusSaysWhenTheFeedSendsNoPool)
{
    const CTempFolder folder;
    const std::string database = folder.File("pool.sqlite3");
    ASSERT_FALSE(servedFeed(database, {}).empty()); // the published history, newest 2026-08-20
    ASSERT_NE(run(database, "set-pool 5000000").find("[exit 0]"), std::string::npos);
    const struct {
        const char* poolDay; // as stored beside the pool
        const char* status;
        bool sent;
    } cases[] = {
        {"20260820", "prize pool: 5000000 yuan after the draw of 2026-08-20\n", true},
        {"20240709", "prize pool: 5000000 yuan after the draw of 2024-07-09, older than the newest draw: the feed sends no pool\n", false},
        {"20260822", "prize pool: 5000000 yuan after the draw of 2026-08-22, a draw not stored: the feed sends no pool\n", false},
        {"0", "prize pool: 5000000 yuan (its draw is not known): the feed sends no pool\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.poolDay);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        const std::string update =
            std::string("UPDATE settings SET value = ") + c.poolDay + " WHERE name = 'prize_pool_day'";
        EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
        const std::string out = run(database, "status");
        EXPECT_NE(out.find(c.status), std::string::npos) << out;
        const std::string feed = servedFeed(database, {});
        ASSERT_FALSE(feed.empty());
        EXPECT_EQ(feed.find("<pool>5000000</pool>") != std::string::npos, c.sent);
    }
}

} // namespace
