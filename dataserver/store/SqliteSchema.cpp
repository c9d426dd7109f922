/*
 * Brings a SQLite database from the schema version it holds to the newest one and records that
 * version. Each entry in an ordered list of SQL scripts raises the version by one, so its place in
 * the list is its number. Migration reads the stored version, runs the scripts after it in order,
 * then rewrites the version row. No transaction is opened here: the caller's is what makes the
 * steps and the version row take effect together.
 */
#include "dataserver/store/internal/SqliteSchema.h"

#include "dataserver/store/SqliteStatement.h"

#include <iterator>
#include <string>

namespace {

// The schema, one step per version; a database is brought up to the last step when it is
// opened. The first step creates nothing that a database made before versions existed lacks.
constexpr const char* migrations[] = {
    R"sql(
CREATE TABLE IF NOT EXISTS draws (
  issue INTEGER PRIMARY KEY,
  red1 INTEGER NOT NULL, red2 INTEGER NOT NULL, red3 INTEGER NOT NULL,
  red4 INTEGER NOT NULL, red5 INTEGER NOT NULL, red6 INTEGER NOT NULL, blue INTEGER NOT NULL,
  open_day INTEGER NOT NULL, winners INTEGER NOT NULL, bonus INTEGER NOT NULL, source INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS draws_by_day ON draws (open_day, issue);
CREATE TABLE IF NOT EXISTS predictions (
  id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, predict_day INTEGER NOT NULL,
  draw INTEGER NOT NULL, red1 INTEGER NOT NULL, red2 INTEGER NOT NULL, red3 INTEGER NOT NULL,
  red4 INTEGER NOT NULL, red5 INTEGER NOT NULL, red6 INTEGER NOT NULL, blue INTEGER NOT NULL,
  received_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS predictions_by_uid ON predictions (uid, id);
CREATE TABLE IF NOT EXISTS uploads (
  uid INTEGER NOT NULL, predict_day INTEGER NOT NULL, draw INTEGER NOT NULL, exports TEXT NOT NULL,
  PRIMARY KEY (uid, predict_day, draw, exports));
CREATE TABLE IF NOT EXISTS notices (
  id INTEGER PRIMARY KEY AUTOINCREMENT, build INTEGER NOT NULL, msg TEXT NOT NULL, url TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS text_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS backtest_reports (
  id INTEGER PRIMARY KEY AUTOINCREMENT, published_at INTEGER NOT NULL, report TEXT NOT NULL);
)sql",
    // The version of what every feed shares, moved by whatever writes it: also by an operator's
    // command in another process, which this server's own change count never sees.
    R"sql(
CREATE TABLE shared_version (id INTEGER PRIMARY KEY CHECK (id = 1), version INTEGER NOT NULL);
INSERT INTO shared_version (id, version) VALUES (1, 1);
CREATE TRIGGER draws_added AFTER INSERT ON draws BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER draws_changed AFTER UPDATE ON draws BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER draws_removed AFTER DELETE ON draws BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER notices_added AFTER INSERT ON notices BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER notices_changed AFTER UPDATE ON notices BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER notices_removed AFTER DELETE ON notices BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER settings_added AFTER INSERT ON settings WHEN NEW.name IN ('prize_pool', 'prize_pool_day', 'sample')
BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER settings_changed AFTER UPDATE ON settings
WHEN NEW.name IN ('prize_pool', 'prize_pool_day', 'sample') OR OLD.name IN ('prize_pool', 'prize_pool_day', 'sample')
BEGIN UPDATE shared_version SET version = version + 1; END;
CREATE TRIGGER settings_removed AFTER DELETE ON settings WHEN OLD.name IN ('prize_pool', 'prize_pool_day', 'sample')
BEGIN UPDATE shared_version SET version = version + 1; END;
)sql",
    // The owner secret each uid is bound to, as its hash.
    R"sql(
CREATE TABLE IF NOT EXISTS uid_owners (uid INTEGER PRIMARY KEY, secret_hash TEXT NOT NULL, bound_at INTEGER NOT NULL);
)sql",
    // The version of each uid's predictions, moved by whatever changes them, in any process; a
    // feed's copy of a uid's predictions is good while it stays. The uids that have predictions
    // already start at 1.
    R"sql(
CREATE TABLE IF NOT EXISTS uid_versions (uid INTEGER PRIMARY KEY, version INTEGER NOT NULL);
INSERT OR IGNORE INTO uid_versions (uid, version) SELECT DISTINCT uid, 1 FROM predictions;
CREATE TRIGGER IF NOT EXISTS predictions_added AFTER INSERT ON predictions BEGIN
  INSERT INTO uid_versions (uid, version) VALUES (NEW.uid, 1)
  ON CONFLICT (uid) DO UPDATE SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS predictions_changed AFTER UPDATE ON predictions BEGIN
  INSERT INTO uid_versions (uid, version) VALUES (OLD.uid, 1)
  ON CONFLICT (uid) DO UPDATE SET version = version + 1;
  INSERT INTO uid_versions (uid, version) VALUES (NEW.uid, 1)
  ON CONFLICT (uid) DO UPDATE SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS predictions_removed AFTER DELETE ON predictions BEGIN
  INSERT INTO uid_versions (uid, version) VALUES (OLD.uid, 1)
  ON CONFLICT (uid) DO UPDATE SET version = version + 1; END;
)sql",
};

// Runs a query for a single number. No row gives 0, and so does NULL, which SQLite reads as the
// integer 0.
std::int64_t valueOf(sqlite3* db, const char* sql)
{
    CSqliteStatement select(db, sql);
    return select.Step() ? select.Int(0) : 0;
}

} // namespace

// A script added at the end of the list raises this by itself. One inserted in the middle would
// shift the numbers after it, and a database already past that point would skip it and run a later
// one again.
std::int64_t newestSqliteSchema()
{
    return static_cast<std::int64_t>(std::size(migrations));
}

std::int64_t storedSqliteSchema(sqlite3* db)
{
    // The table is looked up first because SQLite cannot even prepare a SELECT on a table that
    // does not exist: that would throw where 0 is the answer.
    if (valueOf(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'") ==
        0)
        return 0;
    return valueOf(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
}

void migrateSqliteSchema(sqlite3* db)
{
    // Created first so that the rewrite of the version row below finds its table. An empty table
    // does not change the version read next: MAX over no rows is NULL, which COALESCE turns into
    // 0.
    execSql(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const std::int64_t known = newestSqliteSchema();
    const std::int64_t version = storedSqliteSchema(db);
    // Checked before any step. Without it the loop would run nothing for a newer database, and the
    // version row would then be lowered to this server's number.
    if (version > known)
        throw CSqliteError("the database has schema version " + std::to_string(version) +
                           ", newer than this server's " + std::to_string(known));
    // The version doubles as the index of the first step still due: with four steps, a database at
    // version 2 runs migrations[2] and migrations[3]. No step may run twice, since the second one
    // creates its table and triggers without IF NOT EXISTS and would fail.
    for (std::int64_t step = version; step < known; ++step)
        execSql(db, migrations[step]);
    if (version == known)
        return;
    // The table keeps one row, the version reached, and no history of steps, so old rows go before
    // the new one is added.
    execSql(db, "DELETE FROM schema_version");
    CSqliteStatement insert(db, "INSERT INTO schema_version (version) VALUES (?)");
    insert.Bind(known).Step();
}
