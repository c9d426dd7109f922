/*
 * Turns table rows into the server's records and back, and wraps work in transactions whose
 * failures are recorded. Apart from inTransaction, the helpers begin no transaction, so several of
 * them see one state only if the caller has opened one. Draws pass through bindDraw and readDraw,
 * which must agree with the column order in drawColumns. A merge first calls leaveSampleMode, then
 * mergeRow for each row. Statement errors travel up as exceptions; inTransaction turns them into a
 * rollback and false, and quickCheck into a text.
 */
#include "dataserver/store/internal/SqliteRows.h"

#include "dataserver/store/LogThrottle.h"

#include <sqlite3.h>

#include <cstdio>

namespace sqliterows {

namespace {

// Fills the twelve placeholders of insertDraws: eight numbers, then opening day, count, bonus and
// source. readDraw expects the same order at columns 0 to 11, so a change here needs one there.
void bindDraw(CSqliteStatement& statement, const CStoredDraw& draw)
{
    for (int i = 0; i < 8; ++i)
        statement.Bind(draw.numbers[i]);
    statement.Bind(draw.winner[record::winnerOpenDay])
        .Bind(draw.winner[record::winnerCount])
        .Bind(draw.winner[record::winnerBonus])
        .Bind(static_cast<std::int64_t>(draw.source));
}

// The source is part of the comparison, so equal figures from a higher source still count as a
// change and mergeRow stores the new source.
bool sameDraw(const CStoredDraw& a, const CStoredDraw& b)
{
    return a.numbers == b.numbers && a.winner == b.winner && a.source == b.source;
}

} // namespace

// Lets a database of an older schema be read without migrating it: readContent skips a table that
// is not there instead of failing on it.
bool hasTable(sqlite3* db, const char* name)
{
    CSqliteStatement select(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    select.Bind(name);
    return select.Step();
}

void reportError(const char* operation, const std::exception& error)
{
    // The first string leaves out the error text, so repeated failures of one operation share it
    // even when their messages differ.
    logThrottled(std::string("database failed: ") + operation,
                 std::string("database ") + operation + " failed: " + error.what());
}

namespace {

// A lock another connection holds past the busy timeout is a database that did not answer in
// time; anything else is an error.
StoreFailure failureOf(int code)
{
    // Extended codes keep the primary code in the low byte. SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, which is SQLITE_BUSY.
    code &= 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ? StoreFailure::unavailable : StoreFailure::error;
}

} // namespace

bool inTransaction(sqlite3* db, const char* begin, const char* operation, const std::function<bool()>& work)
{
    // Clears what an earlier call noted, so a failure found afterwards belongs to this one.
    noteStoreFailure(StoreFailure::none);
    int code = SQLITE_OK;
    try {
        execSql(db, begin);
        try {
            // False from `work` is a decision, not an error: its changes are rolled back, but no
            // failure is noted or logged.
            if (!work()) {
                execSql(db, "ROLLBACK");
                return false;
            }
            execSql(db, "COMMIT");
            return true;
        } catch (...) {
            // The code has to be saved before the rollback, which overwrites the connection's last
            // error.
            code = sqlite3_extended_errcode(db);
            // The plain call ignores its own failure. SQLite may have ended the transaction
            // already, and a throw here would hide the first error.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const std::exception& error) {
        // When `begin` itself failed, the inner handler never ran and `code` is still SQLITE_OK,
        // so the connection is asked directly.
        noteStoreFailure(failureOf(code != SQLITE_OK ? code : sqlite3_extended_errcode(db)));
        reportError(operation, error);
        return false;
    }
}

std::optional<std::string> boundSecret(sqlite3* db, std::int32_t uid)
{
    CSqliteStatement select(db, "SELECT secret_hash FROM uid_owners WHERE uid = ?", true);
    select.Bind(uid);
    return select.Step() ? std::optional<std::string>(select.Text(0)) : std::nullopt;
}

// An empty result means that the check passed. An error while running it is returned as text too,
// so a file SQLite cannot read is reported like a damaged one.
std::string quickCheck(sqlite3* db)
{
    try {
        CSqliteStatement check(db, "PRAGMA quick_check(1)");
        const std::string result = check.Step() ? check.Text(0) : "no answer";
        return result == "ok" ? std::string() : result;
    } catch (const CSqliteError& error) {
        return error.what();
    }
}

CStoredDraw readDraw(const CSqliteStatement& row)
{
    CStoredDraw draw;
    for (int i = 0; i < 8; ++i)
        draw.numbers[i] = row.Int32(i);
    // The winner record starts with the draw's first number and ends with the opening day, while
    // the table has the day in column 8, ahead of count and bonus. Hence the order 9, 10, 8.
    draw.winner = {draw.numbers[0], row.Int32(9), row.Int32(10), row.Int32(8)};
    draw.source = static_cast<DrawSource>(row.Int32(11));
    return draw;
}

// A setting that was never stored reads as 0, so it cannot be told from a stored 0. For "sample"
// that means off.
std::int64_t setting(sqlite3* db, const char* name)
{
    CSqliteStatement select(db, "SELECT value FROM settings WHERE name = ?");
    select.Bind(name);
    return select.Step() ? select.Int(0) : 0;
}

void setSetting(sqlite3* db, const char* name, std::int64_t value)
{
    CSqliteStatement upsert(db, "INSERT INTO settings (name, value) VALUES (?, ?) "
                                "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    upsert.Bind(name).Bind(value).Step();
}

// Works for any query whose first column is a number, such as the MAX in SetPrizePool. No row
// gives 0.
std::int64_t countOf(sqlite3* db, const char* sql)
{
    CSqliteStatement count(db, sql);
    return count.Step() ? count.Int(0) : 0;
}

// The inner query takes the newest rows and the outer one puts them back in order of storing. With
// ids 3, 5, 8 and 9 and a limit of 2, it picks 9 and 8 and returns 8, 9.
std::vector<PredictionRecord> readPredictions(sqlite3* db, std::int32_t uid, int limit)
{
    std::vector<PredictionRecord> out;
    CSqliteStatement select(db,
                            "SELECT predict_day, draw, red1, red2, red3, red4, red5, red6, blue "
                            "FROM (SELECT * FROM predictions WHERE uid = ? ORDER BY id DESC LIMIT ?) "
                            "ORDER BY id",
                            true); // read for every feed
    select.Bind(uid).Bind(limit);
    while (select.Step()) {
        PredictionRecord& p = out.emplace_back();
        for (int i = 0; i < 9; ++i)
            p[i] = select.Int32(i);
    }
    return out;
}

std::vector<CNotice> readNotices(sqlite3* db)
{
    std::vector<CNotice> notices;
    CSqliteStatement select(db, "SELECT id, build, msg, url FROM notices ORDER BY id");
    while (select.Step())
        notices.push_back({select.Int(0), select.Int32(1), select.Text(2), select.Text(3)});
    return notices;
}

std::vector<CStoredDraw> readDraws(sqlite3* db)
{
    std::vector<CStoredDraw> draws;
    CSqliteStatement select(db, std::string("SELECT ") + drawColumns + " FROM draws ORDER BY issue");
    while (select.Step())
        draws.push_back(readDraw(select));
    return draws;
}

CStoreContent readContent(sqlite3* db)
{
    CStoreContent content;
    if (hasTable(db, "draws"))
        content.draws = readDraws(db);
    if (hasTable(db, "predictions")) {
        CSqliteStatement predictions(db,
                                     "SELECT id, uid, predict_day, draw, red1, red2, red3, red4, red5, red6, "
                                     "blue, received_at FROM predictions ORDER BY id");
        while (predictions.Step()) {
            CStoredPrediction& p = content.predictions.emplace_back();
            p.id = predictions.Int(0);
            p.uid = predictions.Int32(1);
            // The nine record fields sit in columns 2 to 10, after id and uid, which leaves column
            // 11 for the time.
            for (int i = 0; i < 9; ++i)
                p.record[i] = predictions.Int32(2 + i);
            p.receivedAt = predictions.Int(11);
        }
    }
    if (hasTable(db, "notices"))
        content.notices = readNotices(db);
    if (hasTable(db, "uploads")) {
        CSqliteStatement uploads(db, "SELECT uid, predict_day, draw, exports FROM uploads");
        while (uploads.Step())
            content.uploads.push_back(
                {uploads.Int32(0), uploads.Int32(1), uploads.Int32(2), uploads.Text(3)});
    }
    if (hasTable(db, "settings")) {
        content.prizePool = setting(db, "prize_pool");
        content.prizePoolDay = static_cast<std::int32_t>(setting(db, "prize_pool_day"));
        content.sample = setting(db, "sample") != 0;
    }
    return content;
}

// The verb decides what happens to an issue already stored: INSERT fails, INSERT OR IGNORE keeps
// the old row, REPLACE overwrites it. It becomes part of the SQL text, so it must be one of these
// fixed words.
void insertDraws(sqlite3* db, const std::vector<CStoredDraw>& rows, const char* verb)
{
    CSqliteStatement insert(db, std::string(verb) + " INTO draws (" + drawColumns +
                                    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const CStoredDraw& row : rows) {
        bindDraw(insert, row);
        insert.Step();
        insert.Reset();
    }
}

void leaveSampleMode(sqlite3* db)
{
    // The flag guards the delete below: without it, each import would erase the real draws.
    if (setting(db, "sample") == 0)
        return;
    execSql(db, "DELETE FROM draws");
    // Must be committed with the delete. If the flag stayed on, the next merge would wipe the
    // draws imported by this one.
    setSetting(db, "sample", 0);
    setSetting(db, "prize_pool", 0);
    // Day 0 lets MergeDraws accept a reading of any later day, even one older than the generated
    // draws.
    setSetting(db, "prize_pool_day", 0);
}

// `before` is filled only when the issue was already stored; for an added row it stays as the
// caller passed it.
MergeOutcome mergeRow(sqlite3* db, const CStoredDraw& row, CStoredDraw& before)
{
    CSqliteStatement select(db, std::string("SELECT ") + drawColumns + " FROM draws WHERE issue = ?");
    select.Bind(row.numbers[record::drawIssue]);
    if (!select.Step()) {
        insertDraws(db, {row}, "INSERT");
        return MergeOutcome::added;
    }
    before = readDraw(select);
    // A lower source does not replace a higher one: source 1 against a stored 2 is kept out. Equal
    // sources go on, so a correction from the same source is stored.
    if (row.source < before.source)
        return MergeOutcome::kept;
    if (sameDraw(row, before))
        return MergeOutcome::unchanged;
    insertDraws(db, {row}, "REPLACE");
    return MergeOutcome::updated;
}

} // namespace sqliterows
