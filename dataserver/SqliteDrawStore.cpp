/*
 * Keeps draws, predictions, notices, settings and backtest reports in one SQLite database that
 * many threads use at once. An operation borrows a connection through a lease, runs its lambda
 * inside one transaction and hands the connection back, so a reader sees a single snapshot and a
 * failed write leaves nothing behind. Writers of this process queue on a mutex before asking
 * SQLite for the write lock, and writes that touch the shared feed also signal a change. Open
 * comes first: it checks the file and brings the schema up to date before further connections are
 * made.
 */
#include "dataserver/SqliteDrawStore.h"

#include "dataserver/SqliteStatement.h"

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <iterator>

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
};

constexpr const char* readVersion = "SELECT version FROM shared_version";

// This order is a contract: readDraw fetches by these positions and bindDraw binds in the same
// sequence. A column added here needs both changed, and a further placeholder in insertDraws.
constexpr const char* drawColumns =
    "issue, red1, red2, red3, red4, red5, red6, blue, open_day, winners, bonus, source";

void reportError(const char* operation, const std::exception& error)
{
    std::fprintf(stderr, "quorvel-dataserver: database %s failed: %s\n", operation, error.what());
}

CStoredDraw readDraw(const CSqliteStatement& row)
{
    CStoredDraw draw;
    // Columns 0 to 7 are the issue, the six reds and the blue.
    for (int i = 0; i < 8; ++i)
        draw.numbers[i] = row.Int32(i);
    // The winner record has its own order: it repeats the issue, then takes the winner count from
    // column 9, the bonus from 10 and the open day from 8.
    draw.winner = {draw.numbers[0], row.Int32(9), row.Int32(10), row.Int32(8)};
    draw.source = static_cast<DrawSource>(row.Int32(11));
    return draw;
}

void bindDraw(CSqliteStatement& statement, const CStoredDraw& draw)
{
    for (int i = 0; i < 8; ++i)
        statement.Bind(draw.numbers[i]);
    // The open day goes first here because the column list has it right after the blue number.
    statement.Bind(draw.winner[record::winnerOpenDay])
        .Bind(draw.winner[record::winnerCount])
        .Bind(draw.winner[record::winnerBonus])
        .Bind(static_cast<std::int64_t>(draw.source));
}

bool sameDraw(const CStoredDraw& a, const CStoredDraw& b)
{
    return a.numbers == b.numbers && a.winner == b.winner && a.source == b.source;
}

std::int64_t setting(sqlite3* db, const char* name)
{
    CSqliteStatement select(db, "SELECT value FROM settings WHERE name = ?");
    select.Bind(name);
    // A setting that was never written reads as 0, so callers cannot tell it from a stored 0. The
    // sample flag and the pool day rely on this in a new database.
    return select.Step() ? select.Int(0) : 0;
}

void setSetting(sqlite3* db, const char* name, std::int64_t value)
{
    // An upsert changes the existing row in place, so the update trigger moves the shared version
    // for the settings it names. Writing the same value again moves it too.
    CSqliteStatement upsert(db, "INSERT INTO settings (name, value) VALUES (?, ?) "
                                "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    upsert.Bind(name).Bind(value).Step();
}

// SQLite's quick check of every page: empty when it passes, else its first finding.
std::string quickCheck(sqlite3* db)
{
    // A badly damaged file can make the check itself throw, so the error text is returned as a
    // finding too and the caller has one case to handle.
    try {
        CSqliteStatement check(db, "PRAGMA quick_check(1)");
        const std::string result = check.Step() ? check.Text(0) : "no answer";
        return result == "ok" ? std::string() : result;
    } catch (const CSqliteError& error) {
        return error.what();
    }
}

std::int64_t countOf(sqlite3* db, const char* sql)
{
    CSqliteStatement count(db, sql);
    return count.Step() ? count.Int(0) : 0;
}

// Runs `work` inside one transaction; rolls back and reports on any error.
bool inTransaction(sqlite3* db, const char* begin, const char* operation, const std::function<bool()>& work)
{
    try {
        execSql(db, begin);
        try {
            // A false from `work` is a decision and not an error: the transaction is undone
            // without a message. Exceptions take the other path and are reported.
            if (!work()) {
                execSql(db, "ROLLBACK");
                return false;
            }
            execSql(db, "COMMIT");
            return true;
        } catch (...) {
            // Uses the plain call and ignores its result, because SQLite may already have rolled
            // back by itself, and a second error here would hide the first.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const std::exception& error) {
        reportError(operation, error);
        return false;
    }
}

void insertDraws(sqlite3* db, const std::vector<CStoredDraw>& rows, const char* verb)
{
    // `verb` decides what an existing issue does: "INSERT" fails the transaction, "INSERT OR
    // IGNORE" keeps the stored row, "REPLACE" overwrites it.
    CSqliteStatement insert(db, std::string(verb) + " INTO draws (" + drawColumns +
                                    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const CStoredDraw& row : rows) {
        bindDraw(insert, row);
        insert.Step();
        // One prepared statement serves all rows; it has to be reset before it can take the next
        // row's values.
        insert.Reset();
    }
}

// Real results replace a sample history whole.
void leaveSampleMode(sqlite3* db)
{
    if (setting(db, "sample") == 0)
        return;
    // Has to run in the same transaction as the import that follows, or a reader could see a store
    // with no draws. The pool and its day go back to 0 because they belonged to the sample; any
    // real reading with a day from 0 up can then take their place.
    execSql(db, "DELETE FROM draws");
    setSetting(db, "sample", 0);
    setSetting(db, "prize_pool", 0);
    setSetting(db, "prize_pool_day", 0);
}

// Decides the fate of one row by its issue number. `before` receives the stored draw if there was
// one and is left untouched for an added row.
MergeOutcome mergeRow(sqlite3* db, const CStoredDraw& row, CStoredDraw& before)
{
    CSqliteStatement select(db, std::string("SELECT ") + drawColumns + " FROM draws WHERE issue = ?");
    select.Bind(row.numbers[record::drawIssue]);
    if (!select.Step()) {
        insertDraws(db, {row}, "INSERT");
        return MergeOutcome::added;
    }
    before = readDraw(select);
    // Sources are ranked by their numeric value, and a lower one never overwrites a higher. With a
    // stored source of 2, a row of source 1 is kept out, while a row of source 2 with a different
    // bonus replaces the stored one.
    if (row.source < before.source)
        return MergeOutcome::kept;
    if (sameDraw(row, before))
        return MergeOutcome::unchanged;
    insertDraws(db, {row}, "REPLACE");
    return MergeOutcome::updated;
}

// The newest `limit` predictions of `uid`, oldest first.
std::vector<PredictionRecord> readPredictions(sqlite3* db, std::int32_t uid, int limit)
{
    std::vector<PredictionRecord> out;
    // The inner query picks the newest rows and the outer one turns them round: with a limit of 2
    // and ids 3, 5 and 8 it picks 8 and 5, then returns 5 and 8. A plain ascending query with a
    // limit would return the oldest instead.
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

// Expects the caller to hold a write transaction, so that the steps and the recorded version take
// effect together or not at all.
void migrate(sqlite3* db)
{
    execSql(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const std::int64_t known = static_cast<std::int64_t>(std::size(migrations));
    const std::int64_t version = countOf(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    // A newer schema may hold rules this code does not know, so the database is refused before
    // anything in it is changed.
    if (version > known)
        throw CSqliteError("the database has schema version " + std::to_string(version) +
                           ", newer than this server's " + std::to_string(known));
    // The version counts the steps already applied, so it is also the index of the next one: a
    // database at version 1 runs only migrations[1], a new one starts at 0. Existing steps
    // therefore must keep their place, and new ones go at the end.
    for (std::int64_t step = version; step < known; ++step)
        execSql(db, migrations[step]);
    if (version == known)
        return;
    execSql(db, "DELETE FROM schema_version");
    CSqliteStatement insert(db, "INSERT INTO schema_version (version) VALUES (?)");
    insert.Bind(known).Step();
}

} // namespace

// Lends one connection for the length of a scope and returns it even when an exception leaves that
// scope. If no connection could be opened, get() is null and nothing is returned to the pool, so
// users have to test it.
class CSqliteDrawStore::CLease {
public:
    explicit CLease(CSqliteDrawStore& store) : store(store), db(store.Acquire()) {}
    ~CLease()
    {
        if (db)
            store.Release(db);
    }
    CLease(const CLease&) = delete;
    CLease& operator=(const CLease&) = delete;
    sqlite3* get() const { return db; }

private:
    CSqliteDrawStore& store;
    sqlite3* db;
};

CSqliteDrawStore::CSqliteDrawStore(std::string path) : path(std::move(path)) {}

CSqliteDrawStore::~CSqliteDrawStore()
{
    // Only idle connections are closed here, so no operation may still hold a lease when the store
    // is destroyed.
    for (sqlite3* db : idle)
        closeSqlite(db);
}

template <typename Body>
bool CSqliteDrawStore::InReadTransaction(const char* what, Body&& body)
{
    CLease lease(*this);
    sqlite3* db = lease.get();
    // A plain BEGIN takes no write lock. With the write-ahead log, the reads in `body` all see the
    // state as of the first one, even while another connection commits.
    return db && inTransaction(db, "BEGIN", what, [&] { return body(db); });
}

template <typename Body>
bool CSqliteDrawStore::InWriteTransaction(const char* what, Body&& body)
{
    CLease lease(*this);
    sqlite3* db = lease.get();
    if (!db)
        return false;
    // Threads of this process wait here in turn instead of competing inside SQLite, where a wait
    // ends with an error once the busy timeout is over. The guard is declared after the lease, so
    // the next writer can go on before the connection is back in the pool.
    std::lock_guard<std::mutex> writer(writeMutex);
    // IMMEDIATE takes the write lock at the start. A transaction that began with a read and wrote
    // later could fail at once if another process had committed in between, without the busy
    // timeout helping.
    return inTransaction(db, "BEGIN IMMEDIATE", what, [&] { return body(db); });
}

template <typename Body>
bool CSqliteDrawStore::InSharedWrite(const char* what, Body&& body)
{
    const bool done = InWriteTransaction(what, std::forward<Body>(body));
    SharedDataChanged(); // also after a failure: one needless refresh costs nothing
    return done;
}

std::unique_ptr<CSqliteDrawStore> CSqliteDrawStore::Open(const std::string& path, std::string* problem)
{
    // Memory statistics take one global lock on every allocation, which serialises all
    // connections; they are only honoured before SQLite first starts.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
    std::unique_ptr<CSqliteDrawStore> store(new CSqliteDrawStore(path));
    sqlite3* db = store->Connect(problem);
    if (!db)
        return nullptr;
    try {
        // Checked before anything is written, so a damaged file is left as it was found.
        if (const std::string damage = quickCheck(db); !damage.empty()) {
            if (problem)
                *problem = "the database is damaged (" + damage +
                           "); it is not served. Restore it from a backup, or move it away to start afresh";
            sqlite3_close(db);
            return nullptr;
        }
        // The journal mode cannot be changed to WAL inside a transaction, so this comes before
        // BEGIN. The file remembers the mode, so later connections need not set it.
        execSql(db, "PRAGMA journal_mode = WAL");
        execSql(db, "BEGIN IMMEDIATE"); // a second process opening it waits here
        migrate(db);
        execSql(db, "COMMIT");
    } catch (const std::exception& error) {
        if (problem)
            *problem = error.what();
        sqlite3_close(db);
        return nullptr;
    }
    // The first connection goes into the pool and serves the first operation.
    store->Release(db);
    return store;
}

sqlite3* CSqliteDrawStore::Connect(std::string* problem)
{
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking for the connection, so it must never be used by two
    // threads at once; the lease ensures that by taking it out of the pool.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (problem)
            *problem = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually hands back a handle even when opening fails, to carry the message, and it
        // has to be closed too. The message is copied first because it belongs to the handle;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // Milliseconds: a locked database is retried for up to ten seconds before a statement fails.
    sqlite3_busy_timeout(db, 10000);
    // In WAL mode NORMAL syncs only at checkpoints: the last commits before a power loss could
    // vanish although their uploads were answered "ok".
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    return db;
}

sqlite3* CSqliteDrawStore::Acquire()
{
    {
        std::lock_guard<std::mutex> lock(idleMutex);
        if (!idle.empty()) {
            sqlite3* db = idle.back();
            idle.pop_back();
            return db;
        }
    }
    // The idle lock is already released here, so a slow open does not hold up threads that return
    // or take other connections.
    std::string problem;
    sqlite3* db = Connect(&problem);
    if (!db)
        std::fprintf(stderr, "quorvel-dataserver: cannot open the database: %s\n", problem.c_str());
    return db;
}

void CSqliteDrawStore::Release(sqlite3* db)
{
    std::lock_guard<std::mutex> lock(idleMutex);
    // The limit applies to idle connections, not to those lent out: if 300 came back at once, 256
    // would stay and 44 would be closed.
    if (idle.size() < 256) { // about one per server thread: opening a connection costs more than a feed
        idle.push_back(db);
        return;
    }
    closeSqlite(db);
}

std::optional<CFeedSnapshot> CSqliteDrawStore::ReadFeed(std::int32_t uid, int drawLimit)
{
    CFeedSnapshot feed;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        // The issue breaks ties between draws of the same day, so the order is stable from one
        // read to the next.
        CSqliteStatement draws(db, std::string("SELECT ") + drawColumns +
                                       " FROM draws ORDER BY open_day DESC, issue DESC LIMIT ?");
        draws.Bind(drawLimit);
        while (draws.Step())
            feed.draws.push_back(readDraw(draws));
        feed.predictions = readPredictions(db, uid, retention.fedPerUid);
        CSqliteStatement notices(db, "SELECT id, build, msg, url FROM notices ORDER BY id");
        while (notices.Step())
            feed.notices.push_back({notices.Int(0), notices.Int32(1), notices.Text(2), notices.Text(3)});
        feed.prizePool = setting(db, "prize_pool");
        feed.sample = setting(db, "sample") != 0;
        // Read in the same transaction as the draws. Read separately, a commit in between could
        // pair the new version with the old draws, and a cache keyed by it would take old data for
        // current.
        feed.sharedVersion = static_cast<std::uint64_t>(countOf(db, readVersion));
        return true;
    });
    return ok ? std::optional<CFeedSnapshot>(std::move(feed)) : std::nullopt;
}

std::optional<std::uint64_t> CSqliteDrawStore::SharedVersion()
{
    std::uint64_t version = 0;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        version = static_cast<std::uint64_t>(countOf(db, readVersion));
        return true;
    });
    return ok ? std::optional<std::uint64_t>(version) : std::nullopt;
}

std::optional<std::vector<PredictionRecord>> CSqliteDrawStore::Predictions(std::int32_t uid)
{
    std::vector<PredictionRecord> predictions;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        predictions = readPredictions(db, uid, retention.fedPerUid);
        return true;
    });
    return ok ? std::optional<std::vector<PredictionRecord>>(std::move(predictions)) : std::nullopt;
}

std::optional<std::vector<CStoredDraw>> CSqliteDrawStore::NewestDraws(int count)
{
    std::vector<CStoredDraw> draws;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        CSqliteStatement newest(db, std::string("SELECT ") + drawColumns +
                                        " FROM draws ORDER BY open_day DESC, issue DESC LIMIT ?");
        newest.Bind(count);
        while (newest.Step())
            draws.push_back(readDraw(newest));
        return true;
    });
    return ok ? std::optional<std::vector<CStoredDraw>>(std::move(draws)) : std::nullopt;
}

std::optional<CStoreStatus> CSqliteDrawStore::Status()
{
    CStoreStatus status;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        status.draws = countOf(db, "SELECT COUNT(*) FROM draws");
        status.predictions = countOf(db, "SELECT COUNT(*) FROM predictions");
        CSqliteStatement newest(
            db, "SELECT issue, open_day FROM draws ORDER BY open_day DESC, issue DESC LIMIT 1");
        // With no draws the query returns no row and the newest issue and day keep their initial
        // values.
        if (newest.Step()) {
            status.newestIssue = newest.Int32(0);
            status.newestDay = newest.Int32(1);
        }
        status.prizePool = setting(db, "prize_pool");
        status.sample = setting(db, "sample") != 0;
        status.lastSyncAttempt = setting(db, "last_sync_attempt");
        status.lastSyncSuccess = setting(db, "last_sync_success");
        return true;
    });
    return ok ? std::optional<CStoreStatus>(status) : std::nullopt;
}

std::optional<std::vector<CNotice>> CSqliteDrawStore::Notices()
{
    // A draw limit of 0 skips the draws, and the predictions read for uid 0 are thrown away with
    // the rest of the snapshot.
    std::optional<CFeedSnapshot> feed = ReadFeed(0, 0);
    if (!feed)
        return std::nullopt;
    return std::move(feed->notices);
}

bool CSqliteDrawStore::AddPredictions(const CUploadForm& form, std::int64_t receivedAt)
{
    return InWriteTransaction("upload", [&](sqlite3* db) {
        // A client sends an upload again when it saw no answer: the same upload counts once.
        CSqliteStatement seen(db, "INSERT OR IGNORE INTO uploads (uid, predict_day, draw, exports) "
                                  "VALUES (?, ?, ?, ?)");
        seen.Bind(form.uid).Bind(form.day).Bind(form.draw).Bind(uploadEntriesText(form)).Step();
        // No change means the row was already there. The answer is still true, so a repeated
        // upload is confirmed like the first. The upload row and its predictions commit together:
        // if an insert below fails, the row goes too and a retry is not mistaken for a duplicate.
        if (sqlite3_changes(db) == 0)
            return true;
        CSqliteStatement insert(db,
                                "INSERT INTO predictions (uid, predict_day, draw, red1, red2, red3, red4, "
                                "red5, red6, blue, received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The three form values, the entry's seven numbers and the time of receipt fill the eleven
        // placeholders in column order.
        for (const auto& entry : form.entries) {
            insert.Bind(form.uid).Bind(form.day).Bind(form.draw);
            for (std::int32_t number : entry)
                insert.Bind(number);
            insert.Bind(receivedAt).Step();
            insert.Reset();
        }
        // Finds the oldest id among the newest ones to keep and deletes what lies below it. If the
        // limit were 3 and the ids 4, 7, 8 and 9, the inner query would give 9, 8 and 7, the
        // minimum 7, and only 4 would go. With fewer rows than the limit, nothing lies below the
        // minimum.
        CSqliteStatement trim(db, "DELETE FROM predictions WHERE uid = ?1 AND id < (SELECT MIN(id) FROM "
                                  "(SELECT id FROM predictions WHERE uid = ?1 ORDER BY id DESC LIMIT ?2))");
        trim.Bind(form.uid).Bind(retention.keptPerUid).Step();
        // Each upload kept holds one prediction or more: its newest uploads cover every prediction kept.
        CSqliteStatement forget(db,
                                "DELETE FROM uploads WHERE uid = ?1 AND rowid < (SELECT MIN(rowid) FROM "
                                "(SELECT rowid FROM uploads WHERE uid = ?1 ORDER BY rowid DESC LIMIT ?2))");
        forget.Bind(form.uid).Bind(retention.keptPerUid).Step();
        return true;
    });
}

std::optional<CMergeResult> CSqliteDrawStore::MergeDraws(const std::vector<CStoredDraw>& rows,
                                                         std::optional<CPoolReading> pool)
{
    CMergeResult result;
    const bool ok = InSharedWrite("import", [&](sqlite3* db) {
        // Comes before the first row, since the rows are to be compared with real results and not
        // with sample draws.
        leaveSampleMode(db);
        for (const CStoredDraw& row : rows) {
            // `before` and `outcomes` grow by one per row, so index i in both belongs to rows[i].
            // An issue that occurs twice in `rows` is compared the second time with what the first
            // left.
            CStoredDraw& before = result.before.emplace_back();
            result.outcomes.push_back(mergeRow(db, row, before));
        }
        // An older reading never replaces a newer one, while one of the same day does, so a
        // correction gets through. With day 10 stored, a reading of day 9 is ignored and one of
        // day 10 is written.
        if (pool && pool->day >= setting(db, "prize_pool_day")) {
            setSetting(db, "prize_pool", pool->yuan);
            setSetting(db, "prize_pool_day", pool->day);
        }
        return true;
    });
    return ok ? std::optional<CMergeResult>(std::move(result)) : std::nullopt;
}

bool CSqliteDrawStore::SetPrizePool(std::int64_t yuan)
{
    return InSharedWrite("set pool", [&](sqlite3* db) {
        setSetting(db, "prize_pool", yuan);
        // The value is dated to the newest stored draw, or 0 without draws, so an import replaces
        // it only with a reading from that day or later.
        setSetting(db, "prize_pool_day", countOf(db, "SELECT COALESCE(MAX(open_day), 0) FROM draws"));
        return true;
    });
}

std::optional<std::int64_t> CSqliteDrawStore::AddNotice(const CNotice& notice)
{
    std::int64_t id = 0;
    const bool ok = InSharedWrite("add notice", [&](sqlite3* db) {
        CSqliteStatement insert(db, "INSERT INTO notices (build, msg, url) VALUES (?, ?, ?)");
        insert.Bind(notice.build).Bind(notice.msg).Bind(notice.url).Step();
        // Has to be asked on the connection that did the insert, before it inserts anything else.
        id = sqlite3_last_insert_rowid(db);
        return true;
    });
    return ok ? std::optional<std::int64_t>(id) : std::nullopt;
}

bool CSqliteDrawStore::RemoveNotice(std::int64_t id)
{
    return InSharedWrite("remove notice", [&](sqlite3* db) {
        CSqliteStatement remove(db, "DELETE FROM notices WHERE id = ?");
        remove.Bind(id).Step();
        // An unknown id gives false and a rollback, which the caller cannot tell from a database
        // failure by the result alone.
        return sqlite3_changes(db) > 0;
    });
}

bool CSqliteDrawStore::FillSample(const std::vector<CStoredDraw>& rows, std::int64_t pool)
{
    return InSharedWrite("sample history", [&](sqlite3* db) {
        // Tested under the write lock: if two servers start on the same empty database, the second
        // finds the draws of the first and leaves them alone.
        if (countOf(db, "SELECT COUNT(*) FROM draws") > 0)
            return false;
        insertDraws(db, rows, "INSERT");
        setSetting(db, "sample", 1);
        setSetting(db, "prize_pool", pool);
        return true;
    });
}

bool CSqliteDrawStore::ExtendSample(const std::vector<CStoredDraw>& rows, std::int64_t pool)
{
    return InSharedWrite("sample history", [&](sqlite3* db) {
        // The caller's own look at the sample flag may be out of date by now. Testing it again
        // here keeps sample draws from being mixed into results imported meanwhile.
        if (setting(db, "sample") == 0)
            return false;
        // Another server on the same database may have added the same draws already; those are
        // skipped and only missing ones are inserted.
        insertDraws(db, rows, "INSERT OR IGNORE");
        setSetting(db, "prize_pool", pool);
        return true;
    });
}

std::optional<std::string> CSqliteDrawStore::SourceUrl()
{
    std::string url;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        CSqliteStatement select(db, "SELECT value FROM text_settings WHERE name = 'source_url'");
        // No row leaves the text empty, so an address that was never set comes back as an empty
        // string and only a failed read as nothing.
        if (select.Step())
            url = select.Text(0);
        return true;
    });
    return ok ? std::optional<std::string>(std::move(url)) : std::nullopt;
}

bool CSqliteDrawStore::SetSourceUrl(const std::string& url)
{
    // The address is not part of the shared feed, so this uses the plain write and causes no
    // refresh.
    return InWriteTransaction("set source", [&](sqlite3* db) {
        CSqliteStatement upsert(db, "INSERT INTO text_settings (name, value) VALUES ('source_url', ?) "
                                    "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
        upsert.Bind(url).Step();
        return true;
    });
}

bool CSqliteDrawStore::NoteSync(std::int64_t time, bool succeeded)
{
    return InWriteTransaction("note sync", [&](sqlite3* db) {
        // The attempt is recorded either way, while the last success keeps its older time after a
        // failure, so the two differ for as long as syncs fail.
        setSetting(db, "last_sync_attempt", time);
        if (succeeded)
            setSetting(db, "last_sync_success", time);
        return true;
    });
}

std::optional<CStoreContent> CSqliteDrawStore::ReadAll()
{
    CStoreContent content;
    // One transaction covers all the tables, so the copy is consistent even if uploads or imports
    // commit while it is being read.
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        CSqliteStatement draws(db, std::string("SELECT ") + drawColumns + " FROM draws ORDER BY issue");
        while (draws.Step())
            content.draws.push_back(readDraw(draws));
        CSqliteStatement predictions(db,
                                     "SELECT id, uid, predict_day, draw, red1, red2, red3, red4, red5, red6, "
                                     "blue, received_at FROM predictions ORDER BY id");
        while (predictions.Step()) {
            CStoredPrediction& p = content.predictions.emplace_back();
            p.id = predictions.Int(0);
            p.uid = predictions.Int32(1);
            // The nine values of the record follow the id and the uid, so they sit in columns 2 to
            // 10, and the time of receipt in 11.
            for (int i = 0; i < 9; ++i)
                p.record[i] = predictions.Int32(2 + i);
            p.receivedAt = predictions.Int(11);
        }
        CSqliteStatement notices(db, "SELECT id, build, msg, url FROM notices ORDER BY id");
        while (notices.Step())
            content.notices.push_back({notices.Int(0), notices.Int32(1), notices.Text(2), notices.Text(3)});
        CSqliteStatement uploads(db, "SELECT uid, predict_day, draw, exports FROM uploads");
        while (uploads.Step())
            content.uploads.push_back(
                {uploads.Int32(0), uploads.Int32(1), uploads.Int32(2), uploads.Text(3)});
        content.prizePool = setting(db, "prize_pool");
        content.prizePoolDay = static_cast<std::int32_t>(setting(db, "prize_pool_day"));
        content.sample = setting(db, "sample") != 0;
        return true;
    });
    return ok ? std::optional<CStoreContent>(std::move(content)) : std::nullopt;
}

bool CSqliteDrawStore::AddBacktestReport(const std::string& json, std::int64_t publishedAt)
{
    return InWriteTransaction("publish backtest", [&](sqlite3* db) {
        CSqliteStatement insert(db, "INSERT INTO backtest_reports (published_at, report) VALUES (?, ?)");
        insert.Bind(publishedAt).Bind(json).Step();
        return true;
    });
}

std::optional<std::string> CSqliteDrawStore::LatestBacktestReport()
{
    std::string json;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        // Picks the report added last by its id; `published_at` plays no part, so a report stored
        // later with an earlier time still wins.
        CSqliteStatement latest(db, "SELECT report FROM backtest_reports ORDER BY id DESC LIMIT 1");
        if (latest.Step())
            json = latest.Text(0);
        return true;
    });
    return ok ? std::optional<std::string>(std::move(json)) : std::nullopt;
}
