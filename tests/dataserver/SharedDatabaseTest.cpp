// Several server instances over one database, the schema version, the connection pool, and the
// copy of a SQLite database into PostgreSQL.
#include "TestDataServer.h"

#include "dataserver/service/FeedDocument.h"
#include "dataserver/store/HistoryImport.h"
#include "dataserver/store/Migration.h"
#include "dataserver/store/SampleHistory.h"
#include "dataserver/sync/PostgresSyncGuard.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

const std::string feedPath = "/index.php/Index/list_data14/uid/";

// An empty string stands for no response as well as for a status other than 200, so a caller that
// needs a feed compares with "" first.
std::string feedOf(const CTestDataServer& server, std::int32_t uid)
{
    httplib::Client client("127.0.0.1", server.Port());
    const auto response = client.Get(feedPath + std::to_string(uid));
    return response && response->status == 200 ? response->body : "";
}

// Uploads differ by uid, draw and first red; the other numbers are fixed. With firstRed 1 the
// numbers sent are 01,20,21,22,23,24 and 09. Returns the HTTP status, or -1 when no response came.
int postUpload(int port, std::int32_t uid, int firstRed, std::int32_t draw = 24079)
{
    httplib::Client client("127.0.0.1", port);
    const std::string body = "day=20240710&uid=" + std::to_string(uid) + "&draw=" + std::to_string(draw) +
                             "&exports=" + (firstRed < 10 ? "0" : "") + std::to_string(firstRed) +
                             ",20,21,22,23,24,09|";
    const auto response = client.Post("/Post/post_exports2", body, "application/x-www-form-urlencoded");
    return response ? response->status : -1;
}

// One query's single value, on its own connection.
std::int64_t queryValue(const std::string& uri, const std::string& sql)
{
    PGconn* conn = PQconnectdb(uri.c_str());
    PGresult* result = PQexec(conn, sql.c_str());
    // A statement that returns no rows, such as an UPDATE, gives -1, and so does a failed one,
    // because libpq reports zero rows for it. Callers that use this to change the database ignore
    // the result.
    const std::int64_t value = PQntuples(result) > 0 ? std::atoll(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    PQfinish(conn);
    return value;
}

// Two servers over one database, both listening before a test begins. `second` takes its database
// from `first`, so `first` must be declared before it and is destroyed after it.
class TwoInstances : public CBothStores {
protected:
    void SetUp() override
    {
        CBothStores::SetUp();
        if (IsSkipped())
            return;
        first.Start();
        second.Start();
    }
    CTestDataServer first{GetParam(), nullptr};
    CTestDataServer second{GetParam(), nullptr, &first};
};
QUORVEL_BOTH_STORES(TwoInstances);

TEST_P(TwoInstances, UploadThroughOneIsInTheOthersFeed)
{
    ASSERT_EQ(postUpload(first.Port(), 4711, 1), 200);
    EXPECT_NE(feedOf(second, 4711)
                  .find("<export><predict_day>20240710</predict_day><draw>24079</draw>"
                        "<redball1>01</redball1>"),
              std::string::npos);
}

// Both feeds are fetched once before the notice is added, so `second` already holds a shared part
// without it and has to find out by itself that the database changed. That may take a moment,
// hence the repeated requests.
TEST_P(TwoInstances, NoticeAddedThroughOneIsServedByBoth)
{
    ASSERT_NE(feedOf(first, 1), ""); // both have built their shared part
    ASSERT_NE(feedOf(second, 1), "");
    ASSERT_TRUE(first.Store().AddNotice({0, 140224, "both instances", "https://example.org/"}));
    for (const CTestDataServer* server : {&first, &second}) {
        bool seen = false;
        for (int attempt = 0; attempt < 100 && !seen; ++attempt) { // up to 10 s on a loaded machine
            seen = feedOf(*server, 1).find("<msg>both instances</msg>") != std::string::npos;
            if (!seen)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(seen) << (server == &first ? "first" : "second");
    }
}

// Between two checks of the version the shared part is served from memory: an instance that
// checks once an hour keeps serving what it has, however often it is asked.
TEST_P(TwoInstances, SharedPartIsServedFromMemoryBetweenChecks)
{
    CDataServiceOptions options = testServiceOptions();
    // One hour in milliseconds, far longer than the test runs, so no second check of the version
    // falls into it.
    options.feedCheckMs = 3600 * 1000;
    CTestDataServer rare{GetParam(), nullptr, &first, options};
    rare.Start();
    // Makes `rare` build its shared part while the notice does not exist yet; the requests below
    // must keep getting that one.
    ASSERT_NE(feedOf(rare, 1), "");
    ASSERT_TRUE(first.Store().AddNotice({0, 140224, "not yet", "https://example.org/"}));
    EXPECT_NE(feedOf(first, 1).find("<msg>not yet</msg>"), std::string::npos); // its own change
    for (int attempt = 0; attempt < 15; ++attempt) { // longer than any expiry by the clock
        ASSERT_EQ(feedOf(rare, 1).find("<msg>not yet</msg>"), std::string::npos);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(postUpload(rare.Port(), 4711, 1), 200); // its own uid's predictions are read anew
    EXPECT_NE(feedOf(rare, 4711).find("<redball1>01</redball1>"), std::string::npos);
}

// Sends 40 times 5 uploads, half of the threads through each server. The draw differs per thread
// and the first red per round, so no two are equal and all 200 must be stored; a smaller count
// means a loss, a larger one a double.
TEST_P(TwoInstances, ConcurrentUploadsThroughBothNoneLostNoneDoubled)
{
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int t = 0; t < 40; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 5; ++k)
                if (postUpload((t % 2 ? first : second).Port(), 9000 + t % 4, 1 + k, 24000 + t) != 200)
                    ++refused;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(first.Store().Status()->predictions, 200);
    std::size_t total = 0;
    for (std::int32_t uid = 9000; uid < 9004; ++uid)
        total += second.Store().ReadFeed(uid, 0)->predictions.size();
    EXPECT_EQ(total, 200u);
}

TEST_P(TwoInstances, AnUploadSentAgainThroughTheOtherIsStoredOnce)
{
    // The same upload goes to each server in turn. Both answer 200, so a sender that repeats
    // itself sees no error, and the stored count is what shows that the repeat was recognised.
    ASSERT_EQ(postUpload(first.Port(), 4711, 1), 200);
    ASSERT_EQ(postUpload(second.Port(), 4711, 1), 200);
    ASSERT_EQ(postUpload(second.Port(), 4711, 2), 200); // a different upload
    const std::optional<CFeedSnapshot> feed = first.Store().ReadFeed(4711, 0);
    ASSERT_TRUE(feed);
    // Three accepted uploads, two stored. The one with first red 2 comes last, so the list runs
    // from the oldest to the newest.
    ASSERT_EQ(feed->predictions.size(), 2u);
    EXPECT_EQ(feed->predictions[1][record::predictionFirstRed], 2);
}

// An operator command run in another process, while the server serves.
TEST_P(TwoInstances, OperatorCommandFromAnotherProcessIsServed)
{
    ASSERT_NE(feedOf(first, 1), "");
    // The database name is put in single quotes for the shell, and 2>&1 brings error text into the
    // output, where the assertion below prints it.
    const std::string output =
        commandOutput(QUORVEL_BIN_DIR "/quorvel-dataserver --database '" + first.Database() +
                      "' add-notice 140224 operator https://example.org/ 2>&1");
    ASSERT_NE(output.find("added"), std::string::npos) << output;
    bool seen = false;
    for (int attempt = 0; attempt < 100 && !seen; ++attempt) {
        seen = feedOf(first, 1).find("<msg>operator</msg>") != std::string::npos;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(seen);
}

class SharedPostgres : public CBothStores {};
// These tests need what PostgreSQL offers, such as pg_stat_activity and the guard between
// instances, so they run with that store alone.
INSTANTIATE_TEST_SUITE_P(Stores, SharedPostgres, ::testing::Values(StoreKind::postgres), storeKindName);

// Four threads open the same empty database at the same time, each with its own store and service.
// Creating the schema and filling the sample therefore race, and all four must report success
// while the result looks like the work of one.
TEST_P(SharedPostgres, InstancesStartingTogetherOnAnEmptyDatabaseFillTheSampleOnce)
{
    const std::string uri = CLocalPostgres::Shared().Uri(CLocalPostgres::Shared().NewDatabase());
    // Read once and given to every service as its clock, so that all compute the same sample and
    // the count at the end still fits if a real draw time passes meanwhile.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    constexpr int instances = 4;
    // Declared outside the threads because stores[0] is still used after they end. Each thread
    // writes its own slot, so the array needs no lock.
    std::unique_ptr<CPostgresDrawStore> stores[instances];
    std::atomic<int> prepared{0};
    // Without TZ the C library reads the zone again on every call, under a lock ThreadSanitizer
    // does not see; with it set, the instances below only race for the database.
    CLocalTimeZone zone("Asia/Shanghai");
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i)
        threads.emplace_back([&, i] {
            std::string problem;
            stores[i] = CPostgresDrawStore::Open(uri, 4, &problem);
            // A failed ASSERT leaves just this lambda. The thread then adds nothing to `prepared`,
            // and the comparison after the joins fails as well.
            ASSERT_TRUE(stores[i]) << problem;
            CDataService service(
                *stores[i], [now] { return now; }, "http://127.0.0.1", testServiceOptions());
            service.SetLogging(false);
            prepared += service.PrepareStore(CStoreStart{true, {}});
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(prepared, instances);
    EXPECT_EQ(queryValue(uri, "SELECT version FROM schema_version"), 4);
    // A single row shows that the instances did not each insert a version of their own.
    EXPECT_EQ(queryValue(uri, "SELECT COUNT(*) FROM schema_version"), 1);
    const std::optional<CStoreStatus> status = stores[0]->Status();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->sample);
    EXPECT_EQ(status->draws, static_cast<std::int64_t>(sampleHistory(now).size()));
}

// Keeps 24 threads reading through a store opened with a bound of 3 and counts its connections
// from outside. The reads must wait for a free connection and not fail, which `failures` checks.
TEST_P(SharedPostgres, ConnectionsStayWithinTheBound)
{
    const std::string database = CLocalPostgres::Shared().NewDatabase();
    const std::string uri = CLocalPostgres::Shared().Uri(database);
    const std::unique_ptr<CPostgresDrawStore> store = CPostgresDrawStore::Open(uri, 3);
    ASSERT_TRUE(store);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 24; ++t)
        threads.emplace_back([&] {
            while (!stop)
                failures += !store->ReadFeed(1, 10);
        });
    std::int64_t most = 0;
    for (int sample = 0; sample < 20; ++sample) {
        // Asked through the database "postgres", so the connection that counts is not among those
        // counted. Twenty samples, 20 ms apart, keep the highest number.
        most = std::max(
            most, queryValue(CLocalPostgres::Shared().Uri("postgres"),
                             "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '" + database + "'"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // Guards the check below it: a failing query gives -1, `most` would stay 0, and the upper
    // bound alone would pass.
    EXPECT_GE(most, 1);
    EXPECT_LE(most, 3);
}

// Two guard objects on one database stand for two instances. The turn is not re-entrant: the
// holder's own second TryBegin is refused like the other's, and End makes it free for either.
TEST_P(SharedPostgres, OneSyncAtATimeAcrossInstances)
{
    const std::string uri = CLocalPostgres::Shared().Uri(CLocalPostgres::Shared().NewDatabase());
    CPostgresSyncGuard first(uri);
    CPostgresSyncGuard second(uri);
    ASSERT_TRUE(first.TryBegin());
    EXPECT_FALSE(first.TryBegin());
    EXPECT_FALSE(second.TryBegin());
    first.End();
    ASSERT_TRUE(second.TryBegin());
    EXPECT_FALSE(first.TryBegin());
    second.End();
    EXPECT_TRUE(first.TryBegin());
    first.End();
}

class SchemaVersion : public CBothStores {};
QUORVEL_BOTH_STORES(SchemaVersion);

// Raises the stored version to 99 directly in the database, past the store's own code, then opens
// it a second time. The open must give null and name both versions in `problem`.
TEST_P(SchemaVersion, NewerSchemaIsRefused)
{
    std::string database;
    {
        CTestDataServer server{GetParam(), nullptr};
        database = server.Database();
        ASSERT_TRUE(server.Store().SetPrizePool(5));
        if (GetParam() == StoreKind::postgres)
            queryValue(database, "UPDATE schema_version SET version = 99");
        else {
            sqlite3* db = nullptr;
            sqlite3_open(database.c_str(), &db);
            sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        std::string problem;
        const bool opened = GetParam() == StoreKind::postgres
                                ? CPostgresDrawStore::Open(database, 2, &problem) != nullptr
                                : CSqliteDrawStore::Open(database, &problem) != nullptr;
        EXPECT_FALSE(opened);
        EXPECT_NE(problem.find("schema version 99, newer than this server's 4"), std::string::npos)
            << problem;
    }
}

// Builds a file that has a settings table and no record of a schema version. Opening it must keep
// the pool of 777 and create what is missing, which the added notice shows, since the file had no
// table for it.
TEST(SchemaVersion, DatabaseFromBeforeVersionsKeepsItsData)
{
    CTempFolder folder;
    const std::string path = folder.File("old.sqlite3");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE settings (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT INTO settings VALUES ('prize_pool', 777);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::unique_ptr<CSqliteDrawStore> store = CSqliteDrawStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Status()->prizePool, 777);
    EXPECT_TRUE(store->AddNotice({0, 1, "m", "https://e.org/"}));
}

// A second store object on the database of `server`: other connections, as another process has.
std::unique_ptr<CDrawStore> openAgain(StoreKind kind, const std::string& database)
{
    // Gives null when the database cannot be opened, so callers assert the result before they use
    // it.
    if (kind == StoreKind::postgres)
        return CPostgresDrawStore::Open(database, 2);
    return CSqliteDrawStore::Open(database);
}

// Draws made here differ in issue and day alone; numbers, winners and prize are the same. Merging
// the same issue and day twice therefore brings an identical row.
CStoredDraw drawOn(std::int32_t issue, std::int32_t day)
{
    CStoredDraw draw;
    draw.numbers = {issue, 1, 5, 9, 17, 22, 30, 8};
    draw.winner = {issue, 3, 8000000, day};
    draw.source = DrawSource::withPrizes;
    return draw;
}

// One write, and whether it changes what every feed shares.
struct CWriteCase {
    const char* name;
    // Tells whether the write succeeded, not whether it changed anything: a merge without news
    // returns true as well.
    std::function<bool(CDrawStore&)> write;
    // Whether the shared version must differ after the write. False is checked just as strictly:
    // the version must then be the same as before.
    bool moves;
};

class SharedVersion : public CBothStores {};
QUORVEL_BOTH_STORES(SharedVersion);

// Runs the writes one after another on one store and reads the version before and after through a
// second one, so a move must be visible over other connections. The order matters, because later
// entries build on what earlier ones stored.
TEST_P(SharedVersion, MovesWithEveryWriteOfWhatFeedsShareAndOnlyThen)
{
    CTestDataServer server{GetParam(), nullptr};
    const std::unique_ptr<CDrawStore> other = openAgain(GetParam(), server.Database());
    ASSERT_TRUE(other);
    CUploadForm form;
    form.uid = 4711;
    form.day = 20240105;
    form.draw = 24003;
    form.entries.push_back({1, 2, 3, 4, 5, 6, 7});
    // Holds the id from "add notice" for "remove notice". Both lambdas capture it by reference, so
    // it must outlive the table, and 0 marks a failed add.
    std::int64_t notice = 0;
    const std::vector<CWriteCase> writes = {
        {"fill sample", [](CDrawStore& s) { return s.FillSample({drawOn(24001, 20240102)}, 100); }, true},
        {"extend sample", [](CDrawStore& s) { return s.ExtendSample({drawOn(24002, 20240104)}, 200); }, true},
        {"upload", [&](CDrawStore& s) { return s.AddPredictions(form, 1); }, false},
        {"sync note", [](CDrawStore& s) { return s.NoteSync(1, true); }, false},
        {"results source", [](CDrawStore& s) { return s.SetSourceUrl("https://results.example/"); }, false},
        {"backtest report", [](CDrawStore& s) { return s.AddBacktestReport("{}", 1); }, false},
        {"merge of real draws",
         [](CDrawStore& s) {
             // MergeDraws returns a value on success, whether or not a row changed; an empty
             // result means failure.
             return s.MergeDraws({drawOn(24003, 20240107)}, CPoolReading{20240107, 300}).has_value();
         },
         true},
        {"merge bringing nothing new",
         [](CDrawStore& s) { return s.MergeDraws({drawOn(24003, 20240107)}, std::nullopt).has_value(); },
         false},
        {"merge of a better row",
         [](CDrawStore& s) {
             // Same issue and day as the row already stored, with another winnerBonus: replacing a
             // row has to move the version as adding one does.
             CStoredDraw better = drawOn(24003, 20240107);
             better.winner[record::winnerBonus] = 9000000;
             return s.MergeDraws({better}, std::nullopt).has_value();
         },
         true},
        {"pool", [](CDrawStore& s) { return s.SetPrizePool(400); }, true},
        {"add notice",
         [&](CDrawStore& s) {
             notice = s.AddNotice({0, 140224, "m", "https://example.org/"}).value_or(0);
             return notice != 0;
         },
         true},
        {"remove notice", [&](CDrawStore& s) { return s.RemoveNotice(notice); }, true},
    };
    for (const CWriteCase& write : writes) {
        const std::optional<std::uint64_t> before = other->SharedVersion();
        ASSERT_TRUE(before) << write.name;
        ASSERT_TRUE(write.write(server.Store())) << write.name;
        const std::optional<std::uint64_t> after = other->SharedVersion();
        ASSERT_TRUE(after) << write.name;
        EXPECT_EQ(*after != *before, write.moves) << write.name;
        // The store that wrote must agree with the one that watched.
        EXPECT_EQ(server.Store().SharedVersion(), after) << write.name;
        const std::optional<CFeedSnapshot> feed = other->ReadFeed(0, 1);
        ASSERT_TRUE(feed) << write.name;
        // The snapshot carries the version it belongs to, and that must be the current one even
        // though it is read through the other store.
        EXPECT_EQ(feed->sharedVersion, *after) << write.name;
    }
}

// Shared writes of different kinds through two instances at once: none fails or waits on the
// other forever (each moves the version row, which both lock).
TEST_P(SharedVersion, SharedWritesThroughTwoInstancesAtOnceAllSucceed)
{
    CTestDataServer server{GetParam(), nullptr};
    const std::unique_ptr<CDrawStore> other = openAgain(GetParam(), server.Database());
    ASSERT_TRUE(other);
    std::atomic<int> failures{0};
    // Forty merges, each with a new issue, run against forty pairs of pool and notice writes. The
    // counts at the end, 40 draws and 40 notices, show that no write that reported success was
    // lost.
    std::thread merging([&] {
        for (std::int32_t n = 0; n < 40; ++n)
            failures += !server.Store().MergeDraws({drawOn(24001 + n, 20240102 + n)},
                                                   CPoolReading{20240102 + n, 1000 + n});
    });
    std::thread writing([&] {
        for (int n = 0; n < 40; ++n) {
            failures += !other->SetPrizePool(5000 + n);
            failures += !other->AddNotice({0, 140224, "m", "https://example.org/"});
        }
    });
    merging.join();
    writing.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(other->Notices()->size(), 40u);
    EXPECT_EQ(server.Store().Status()->draws, 40);
}

// Back to the schema before the version row, with its data.
void toPreviousSchema(StoreKind kind, const std::string& database)
{
    if (kind == StoreKind::postgres) {
        // CASCADE also removes the triggers that call the function. All statements go in one
        // PQexec, which PostgreSQL runs as a single transaction, so no half-changed schema is left
        // behind.
        queryValue(database, "DROP FUNCTION note_shared_change() CASCADE; DROP TABLE shared_version; "
                             "UPDATE schema_version SET version = 1");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    // Here the triggers are dropped by name, three for each of three tables, from draws_added to
    // settings_removed. They belong to tables that stay, so dropping shared_version would leave
    // them in place.
    std::string drop;
    for (const char* table : {"draws", "notices", "settings"})
        for (const char* change : {"added", "changed", "removed"})
            drop += std::string("DROP TRIGGER ") + table + "_" + change + ";";
    // The version goes back to 1 as well, so that the next open sees an older schema and migrates
    // it.
    drop += "DROP TABLE shared_version; UPDATE schema_version SET version = 1;";
    sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Takes the schema back while the first server still has the database open, then lets two stores
// open it at once. Both must succeed, and the notice from before must be there once.
TEST_P(SharedVersion, DatabaseOfThePreviousSchemaIsMigratedByInstancesStartingTogether)
{
    CTestDataServer server{GetParam(), nullptr};
    ASSERT_TRUE(server.Store().AddNotice({0, 140224, "kept", "https://example.org/"}));
    toPreviousSchema(GetParam(), server.Database());
    ASSERT_FALSE(server.Store().SharedVersion()); // the row is gone
    std::unique_ptr<CDrawStore> stores[2];
    std::vector<std::thread> threads;
    // Each thread fills the slot it was given, so the two do not touch the same pointer.
    for (auto& store : stores)
        threads.emplace_back([&] { store = openAgain(GetParam(), server.Database()); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(stores[0] && stores[1]);
    ASSERT_EQ(stores[1]->Notices()->size(), 1u);
    EXPECT_EQ(stores[1]->Notices()->front().msg, "kept");
    const std::optional<std::uint64_t> before = stores[1]->SharedVersion();
    ASSERT_TRUE(before);
    // A write through one store must move the version seen by the other. This shows that the
    // migration brought back what moves the row and not just the row.
    ASSERT_TRUE(stores[0]->SetPrizePool(5));
    EXPECT_NE(stores[1]->SharedVersion(), before);
}

const std::string sharedData = QUORVEL_SHARED_DATA_DIR;

// Copies go from `sqlite` to `postgres`; the parameter has one value, so the target is a
// PostgreSQL store in each test. SetUp fails early, naming the folder, when the shared draw
// history is missing.
class Migrate : public CBothStores {
protected:
    void SetUp() override
    {
        CBothStores::SetUp();
        if (!IsSkipped()) {
            ASSERT_TRUE(std::ifstream(sharedData + "/ssq-history-2003-2024-with-prizes.txt").good())
                << "no draw history in " << sharedData;
        }
    }
    // Runs the command as the program would, with the file as its one argument. Returns the exit
    // status and replaces `output` with the normal text followed by the error text.
    int Run(CDrawStore& target, const std::string& file, std::string& output)
    {
        std::ostringstream out, err;
        const int status = migrateCommand(target, {file}, out, err);
        output = out.str() + err.str();
        return status;
    }
    CTestDataServer sqlite{StoreKind::sqlite, nullptr};
    CTestDataServer postgres{GetParam(), nullptr};
};
INSTANTIATE_TEST_SUITE_P(Stores, Migrate, ::testing::Values(StoreKind::postgres), storeKindName);

// Fills the source with real history, uploads and notices, copies it, and compares the feeds as
// finished documents. The second run must find nothing left to copy, and new writes to the target
// must fit in with the copied rows.
TEST_P(Migrate, SharedHistoryGivesTheSameFeedAndAgainChangesNothing)
{
    CDrawStore& source = sqlite.Store();
    for (const char* file : {"/ssq-history-2003-2024-with-prizes.txt", "/ssq-history-2003-2026.json"})
        ASSERT_TRUE(importHistoryFile(source, sharedData + file).stored) << file;
    // Three uploads of two entries each; the first and the last are equal, so four predictions
    // remain.
    for (std::int32_t uid : {5, 6, 5})
        ASSERT_TRUE(source.AddPredictions(
            {20240710, uid, 24079, {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}}}, 1720000000));
    // Angle brackets, an ampersand and Chinese text would show a copy that alters or escapes the
    // values.
    ASSERT_TRUE(source.AddNotice({0, 140224, "新版本 <可用>", "https://example.org/?a=1&b=2"}));
    ASSERT_TRUE(source.AddNotice({0, 140300, "second", "https://example.org/2"}));
    ASSERT_TRUE(source.RemoveNotice(1)); // ids with a gap stay as they are

    std::string output;
    ASSERT_EQ(source.Status()->predictions, 4); // uid 5's second upload was the same as its first
    ASSERT_EQ(Run(postgres.Store(), sqlite.Database(), output), 0) << output;
    EXPECT_NE(output.find("4 predictions and 1 notices copied"), std::string::npos) << output;
    // Uid 7 has uploaded nothing, so its feed compares the shared part alone.
    for (std::int32_t uid : {5, 6, 7}) {
        const std::optional<CFeedSnapshot> a = source.ReadFeed(uid, 100);
        const std::optional<CFeedSnapshot> b = postgres.Store().ReadFeed(uid, 100);
        ASSERT_TRUE(a && b);
        // The same fixed time is passed for both, so a difference can come only from the data.
        EXPECT_EQ(writeFeedDocument(*a, 1720000000), writeFeedDocument(*b, 1720000000)) << uid;
    }
    EXPECT_EQ(source.ReadAll()->draws.size(), postgres.Store().ReadAll()->draws.size());

    ASSERT_EQ(Run(postgres.Store(), sqlite.Database(), output), 0) << output;
    EXPECT_NE(output.find(": 0 draws added, 0 updated"), std::string::npos) << output;
    EXPECT_NE(output.find("0 predictions and 0 notices copied"), std::string::npos) << output;
    EXPECT_EQ(postgres.Store().Status()->predictions, 4);
    // An upload stored before the copy is known after it; the server's ids continue after the
    // copied ones.
    ASSERT_TRUE(postgres.Store().AddPredictions(
        {20240710, 6, 24079, {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}}}, 1720000001));
    EXPECT_EQ(postgres.Store().Status()->predictions, 4);
    // The copied notice kept id 2, so the next one must get 3, not 1.
    EXPECT_EQ(postgres.Store().AddNotice({0, 1, "after", "https://e.org/"}), 3);
}

// Both stores give their first prediction the id 1, with different contents. The copy must stop
// with status 1 and leave the target as it was.
TEST_P(Migrate, ClashingIdsCopyNothing)
{
    ASSERT_TRUE(sqlite.Store().AddPredictions({20240710, 1, 24079, {{1, 2, 3, 4, 5, 6, 7}}}, 1));
    // A draw that could be copied without conflict; that the target still has none afterwards
    // shows that the failed run kept no part of its work.
    ASSERT_TRUE(
        sqlite.Store().MergeDraws({{{24079, 1, 2, 3, 4, 5, 6, 7}, {24079, 0, 0, 20240709}}}, std::nullopt));
    ASSERT_TRUE(postgres.Store().AddPredictions({20240711, 2, 24080, {{1, 2, 3, 4, 5, 6, 8}}}, 2));
    std::string output;
    EXPECT_EQ(Run(postgres.Store(), sqlite.Database(), output), 1);
    EXPECT_NE(output.find("prediction 1 is already stored with other values"), std::string::npos) << output;
    EXPECT_EQ(postgres.Store().Status()->draws, 0);
    EXPECT_EQ(Run(postgres.Store(), sqlite.Folder().File("missing.sqlite3"), output), 1);
    EXPECT_NE(output.find("is not a database file"), std::string::npos) << output;
    // With the SQLite store itself as the target the status is 2, which sets it apart from the
    // failures above.
    EXPECT_EQ(Run(sqlite.Store(), sqlite.Database(), output), 2);
}

// Reads in binary so that the comparison is exact. A file that cannot be opened gives an empty
// string, so the caller checks for that before relying on equality.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in the file's schema and its schema version, read without changing the file.
std::string schemaOf(const std::string& file)
{
    sqlite3* db = nullptr;
    // Opened read-only, so looking at the schema cannot alter the bytes that the test compares.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string schema;
    for (const char* sql :
         {"SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master ORDER BY name)",
          "SELECT 'version ' || MAX(version) FROM schema_version"}) {
        sqlite3_stmt* statement = nullptr;
        // A query on a missing table fails to prepare and adds nothing. A file without
        // schema_version therefore gives just its names, and that is a valid result to compare.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            schema += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) + std::string("; ");
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return schema;
}

// Returns void because ASSERT_EQ requires it. A failure is recorded for the test, but the caller
// carries on.
void execOn(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// A closed SQLite file with draws, a pool, predictions and a notice; its feed for uid 5.
std::string makeSourceFile(const std::string& file)
{
    // The store is closed when this function returns, so callers can change the file and read its
    // bytes without an open connection in the way. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a string.
    const std::unique_ptr<CSqliteDrawStore> store = CSqliteDrawStore::Open(file);
    EXPECT_TRUE(store);
    if (!store)
        return "";
    EXPECT_TRUE(store->MergeDraws({drawOn(24001, 20240102), drawOn(24002, 20240104)},
                                  CPoolReading{20240104, 5000000}));
    EXPECT_TRUE(store->AddPredictions({20240104, 5, 24003, {{1, 2, 3, 4, 5, 6, 7}}}, 1720000000));
    EXPECT_TRUE(store->AddNotice({0, 140224, "kept", "https://example.org/"}));
    return writeFeedDocument(*store->ReadFeed(5, 100), 1720000000);
}

// Makes a file with the current schema, turns it into an older one, and migrates it. The feed must
// come out as it was before the ageing, and the file must stay the same byte for byte.
TEST_P(Migrate, SourceFileOfAnySchemaIsReadAsItStandsAndLeftUnchanged)
{
    const struct {
        const char* name;
        // Turns a freshly made file into one of the schema that `name` describes.
        std::function<void(const std::string&)> age;
    } cases[] = {
        {"current", [](const std::string&) {}},
        {"before the version row",
         [](const std::string& file) { toPreviousSchema(StoreKind::sqlite, file); }},
        {"before schema versions and upload keys",
         [](const std::string& file) {
             // Goes back one step further than the case before it, so it starts with the same
             // function and then drops two more tables.
             toPreviousSchema(StoreKind::sqlite, file);
             execOn(file, "DROP TABLE uploads; DROP TABLE schema_version;");
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = sqlite.Folder().File("source" + std::to_string(++n) + ".sqlite3");
        // The feed is taken before the ageing, the bytes and the schema after it: the copy has to
        // restore the first and leave the other two alone.
        const std::string feed = makeSourceFile(file);
        c.age(file);
        const std::string bytes = fileBytes(file);
        const std::string schema = schemaOf(file);
        ASSERT_FALSE(bytes.empty());
        // An empty database for each case, because the files hold the same ids and draws and an
        // earlier copy would hide what this one brings.
        const std::unique_ptr<CPostgresDrawStore> target =
            CPostgresDrawStore::Open(CLocalPostgres::Shared().Uri(CLocalPostgres::Shared().NewDatabase()), 2);
        ASSERT_TRUE(target);

        std::string output;
        ASSERT_EQ(Run(*target, file, output), 0) << output;
        EXPECT_EQ(schemaOf(file), schema);
        // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
        EXPECT_TRUE(fileBytes(file) == bytes) << "the source file was changed";
        EXPECT_EQ(writeFeedDocument(*target->ReadFeed(5, 100), 1720000000), feed);
    }
}

// The source holds two draws, a prediction and a notice that could be read, but its version is
// above the server's. The command must end with status 1, copy none of it and leave the file
// untouched.
TEST_P(Migrate, SourceOfANewerSchemaIsRefusedAndLeftUnchanged)
{
    const std::string file = sqlite.Folder().File("newer.sqlite3");
    makeSourceFile(file);
    execOn(file, "UPDATE schema_version SET version = 99");
    const std::string bytes = fileBytes(file);
    std::string output;
    EXPECT_EQ(Run(postgres.Store(), file, output), 1);
    EXPECT_NE(output.find("schema version 99, newer than this server's"), std::string::npos) << output;
    EXPECT_TRUE(fileBytes(file) == bytes) << "the source file was changed";
    EXPECT_EQ(postgres.Store().Status()->draws, 0);
}

} // namespace
