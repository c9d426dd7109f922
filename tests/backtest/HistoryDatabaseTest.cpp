// The backtest's draws read from the data server's database: through the store's read-only
// reader, never changing the file, also while the server holds a write open.
#include "backtest/BacktestHistory.h"

#include "dataserver/store/SqliteDrawStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// The six reds and the blue are the same in each draw built here, so draws differ only in issue,
// day, winners, bonus and source. The issue goes into both the numbers and the winner record, and
// the callers pass it in its five-digit form, such as 24001.
CStoredDraw storedDraw(std::int32_t issue, std::int32_t day, std::int32_t winners, std::int32_t bonus,
                       DrawSource source = DrawSource::withPrizes)
{
    CStoredDraw draw;
    draw.numbers = {issue, 3, 7, 12, 19, 25, 31, 9};
    draw.winner = {issue, winners, bonus, day};
    draw.source = source;
    return draw;
}

// Binary mode avoids newline translation, so comparing the results from before and after a read
// shows any change in the file's content.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns void because ASSERT_EQ needs it. A failed assertion leaves only this function: the
// failure is recorded, but the calling test runs on.
void runSql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Closes the connection on the normal return and also when the assertion below returns early,
    // so this helper holds no connection to the file once it has returned.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// A server database holding the draws given (issues 24001 on 2 January, 24002 on 4 January).
void writeServerDatabase(const std::string& path)
{
    const auto store = CSqliteDrawStore::Open(path);
    ASSERT_TRUE(store);
    // Given newest first: the reader orders them.
    ASSERT_TRUE(store->MergeDraws({storedDraw(24002, 20240104, 0, 5000000, DrawSource::numbersOnly),
                                   storedDraw(24001, 20240102, 2, 7000000)},
                                  std::nullopt));
}

} // namespace

TEST(HistoryDatabase, ReadsEveryDrawOldestFirstWithTheJackpotAsItsOnlyPrize)
{
    CTempFolder folder;
    const std::string path = folder.File("dataserver.sqlite3");
    writeServerDatabase(path);
    // Taken after the writing is done, so the comparison at the end covers the reading alone.
    const std::string before = bytesOf(path);

    const CBacktestHistory history = readHistoryDatabase(path);
    ASSERT_TRUE(history.error.empty()) << history.error;
    ASSERT_EQ(history.draws.size(), 2u);
    const CBacktestDraw& first = history.draws[0];
    // The reader widens the issue to its full year, 24001 to 2024001, while the numbers below keep
    // the stored 24001.
    EXPECT_EQ(first.issue, 2024001);
    EXPECT_EQ(first.day, 20240102);
    EXPECT_EQ(first.numbers, (DrawRecord{24001, 3, 7, 12, 19, 25, 31, 9}));
    // Two winners were stored with a bonus of 7000000: it becomes the first of the six amounts,
    // and the other five stay 0.
    EXPECT_EQ(first.prizes, (DrawPrizeAmounts{7000000, 0, 0, 0, 0, 0}));
    EXPECT_EQ(first.source, static_cast<int>(DrawSource::withPrizes));
    // No winner: the amount stored is no prize anyone got.
    EXPECT_EQ(history.draws[1].issue, 2024002);
    EXPECT_EQ(history.draws[1].prizes, DrawPrizeAmounts{});
    EXPECT_EQ(history.draws[1].source, static_cast<int>(DrawSource::numbersOnly));
    EXPECT_EQ(bytesOf(path), before);
}

TEST(HistoryDatabase, ReadsTheCommittedDrawsWhileAWriteIsOpen)
{
    CTempFolder folder;
    const std::string path = folder.File("dataserver.sqlite3");
    writeServerDatabase(path);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(writer, &sqlite3_close);
    // BEGIN IMMEDIATE takes the write lock at once, and the DELETE stays uncommitted. This needs a
    // connection that lives through the read: runSql would close its own on return, which rolls
    // the transaction back. A reader that saw the uncommitted state would find 0 draws instead of
    // 2.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM draws;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    const CBacktestHistory history = readHistoryDatabase(path);
    EXPECT_TRUE(history.error.empty()) << history.error;
    EXPECT_EQ(history.draws.size(), 2u);
    // The result is not checked, since closing the connection would also roll back the open
    // transaction.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
}

TEST(HistoryDatabase, RefusesWhatIsNoUsableHistory)
{
    // Each case builds its file with make at a path in a new folder; said is the part of the
    // message that tells this refusal from the others.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* said; // in the error
    };
    const Case cases[] = {
        {"the generated sample history",
         [](const std::string& path) {
             const auto store = CSqliteDrawStore::Open(path);
             ASSERT_TRUE(store);
             ASSERT_TRUE(store->FillSample({storedDraw(24001, 20240102, 0, 0, DrawSource::sample)}, 5000000));
         },
         "sample history"},
        {"a SQLite file of something else",
         [](const std::string& path) { runSql(path, "CREATE TABLE other (x INTEGER)"); },
         "not a data server"},
        {"a database of a newer server",
         [](const std::string& path) {
             // Starts from the same database the reading tests accept and raises only the version,
             // so nothing else in it gives a reason to refuse.
             writeServerDatabase(path);
             runSql(path, "UPDATE schema_version SET version = 999");
         },
         "newer than this server's"},
        {"a file that is no database",
         [](const std::string& path) { std::ofstream(path) << "issue,red1\n24001,3\n"; }, "not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case keeps the file of one case from being opened by the next.
        CTempFolder folder;
        const std::string path = folder.File("dataserver.sqlite3");
        c.make(path);
        const std::string before = bytesOf(path);
        const CBacktestHistory history = readHistoryDatabase(path);
        // The message must name the file as well as the reason, and the next check looks for the
        // reason of this case.
        EXPECT_NE(history.error.find(path + ": "), std::string::npos) << history.error;
        EXPECT_NE(history.error.find(c.said), std::string::npos) << history.error;
        EXPECT_TRUE(history.draws.empty());
        EXPECT_EQ(bytesOf(path), before);
    }
}

TEST(HistoryDatabase, AMissingFileIsAnErrorAndIsNotCreated)
{
    CTempFolder folder;
    const std::string path = folder.File("missing.sqlite3");
    const CBacktestHistory history = readHistoryDatabase(path);
    EXPECT_FALSE(history.error.empty());
    EXPECT_TRUE(history.draws.empty());
    // SQLite's plain open creates a file that does not exist, so the reader has to open without
    // creating for this to hold.
    EXPECT_FALSE(std::filesystem::exists(path));
}
