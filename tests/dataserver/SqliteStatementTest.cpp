#include "dataserver/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

constexpr const char* byOwner = "SELECT n FROM t WHERE owner = ? ORDER BY n";

int statementsOn(sqlite3* db)
{
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        ++count;
    return count;
}

std::vector<std::int64_t> numbersOf(sqlite3* db, int owner, bool keep)
{
    std::vector<std::int64_t> out;
    CSqliteStatement select(db, byOwner, keep);
    select.Bind(owner);
    while (select.Step())
        out.push_back(select.Int(0));
    return out;
}

class SqliteStatement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        execSql(db, "CREATE TABLE t (owner INTEGER, n INTEGER);"
                    "INSERT INTO t VALUES (1, 10), (1, 11), (2, 20), (3, 30), (3, 31), (3, 32)");
    }
    void TearDown() override { closeSqlite(db); }
    sqlite3* db = nullptr;
};

// One prepared statement serves every run, each with its own values and from the first row.
TEST_F(SqliteStatement, AKeptStatementIsPreparedOnceAndRunsAfreshEachTime)
{
    const std::vector<std::vector<std::int64_t>> expected = {{}, {10, 11}, {20}, {30, 31, 32}};
    for (int round = 0; round < 3; ++round)
        for (int owner : {3, 1, 2, 0})
            EXPECT_EQ(numbersOf(db, owner, true), expected[owner])
                << "owner " << owner << ", round " << round;
    EXPECT_EQ(statementsOn(db), 1);
}

// Left after one row, or after a failed bind, the kept statement still starts afresh next time.
TEST_F(SqliteStatement, AKeptStatementLeftHalfWayStartsAfreshNextTime)
{
    {
        CSqliteStatement select(db, byOwner, true);
        select.Bind(3);
        ASSERT_TRUE(select.Step());
    }
    try {
        CSqliteStatement select(db, byOwner, true);
        select.Bind(1).Bind(2); // one value too many
        ADD_FAILURE() << "binding past the last placeholder did not fail";
    } catch (const CSqliteError&) {
    }
    EXPECT_EQ(numbersOf(db, 3, true), (std::vector<std::int64_t>{30, 31, 32}));
    EXPECT_EQ(statementsOn(db), 1);
}

// Plain statements of the same SQL are never taken for kept ones, nor kept.
TEST_F(SqliteStatement, PlainStatementsAreNeitherKeptNorReused)
{
    CSqliteStatement plain(db, byOwner);
    EXPECT_EQ(numbersOf(db, 1, true), (std::vector<std::int64_t>{10, 11}));
    EXPECT_EQ(statementsOn(db), 2);
    EXPECT_EQ(numbersOf(db, 2, false), (std::vector<std::int64_t>{20}));
    EXPECT_EQ(statementsOn(db), 2);
    plain.Bind(3);
    ASSERT_TRUE(plain.Step());
    EXPECT_EQ(plain.Int(0), 30);
}

} // namespace
