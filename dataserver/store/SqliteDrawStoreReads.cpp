// The SQLite store's reads, each in one read transaction (one consistent snapshot).
#include "dataserver/store/SqliteDrawStore.h"

#include "dataserver/store/internal/SqliteRows.h"

using namespace sqliterows;

// The shared version is read in the same transaction as the draws, notices and pool, so it belongs
// to exactly that content. Read apart, a write between the two could pair old content with a new
// number.
std::optional<CFeedSnapshot> CSqliteDrawStore::ReadFeed(std::int32_t uid, int drawLimit)
{
    CFeedSnapshot feed;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        // The issue settles the order of draws opened on one day. SQLite takes a limit of 0 as no
        // rows, which Notices relies on, and a negative one as no limit.
        CSqliteStatement draws(db, std::string("SELECT ") + drawColumns +
                                       " FROM draws ORDER BY open_day DESC, issue DESC LIMIT ?");
        draws.Bind(drawLimit);
        while (draws.Step())
            feed.draws.push_back(readDraw(draws));
        feed.predictions = readPredictions(db, uid, retention.fedPerUid);
        feed.notices = readNotices(db);
        feed.prizePool = setting(db, "prize_pool");
        feed.prizePoolDay = static_cast<std::int32_t>(setting(db, "prize_pool_day"));
        feed.sample = setting(db, "sample") != 0;
        feed.sharedVersion = static_cast<std::uint64_t>(countOf(db, readVersion));
        return true;
    });
    // A failed transaction may leave the feed half filled, so it is dropped whole rather than
    // returned in part.
    return ok ? std::optional<CFeedSnapshot>(std::move(feed)) : std::nullopt;
}

// Uses the same query as ReadFeed, so the two numbers can be compared without reading a whole
// feed.
std::optional<std::uint64_t> CSqliteDrawStore::SharedVersion()
{
    std::uint64_t version = 0;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        version = static_cast<std::uint64_t>(countOf(db, readVersion));
        return true;
    });
    return ok ? std::optional<std::uint64_t>(version) : std::nullopt;
}

// Gives the same selection as ReadFeed: the newest fedPerUid predictions of the uid, oldest first.
// A uid without predictions gives an empty list; nothing means that the read failed.
std::optional<std::vector<PredictionRecord>> CSqliteDrawStore::Predictions(std::int32_t uid)
{
    std::vector<PredictionRecord> predictions;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        predictions = readPredictions(db, uid, retention.fedPerUid);
        return true;
    });
    return ok ? std::optional<std::vector<PredictionRecord>>(std::move(predictions)) : std::nullopt;
}

// A uid with no owner row leaves `bound` unset and still gets a verdict, while a failed read gives
// no verdict at all. Callers must keep the two apart, as ClaimUid does.
std::optional<OwnerVerdict> CSqliteDrawStore::OwnerOf(std::int32_t uid, const std::string& secretHash)
{
    std::optional<std::string> bound;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        bound = boundSecret(db, uid);
        return true;
    });
    return ok ? std::optional<OwnerVerdict>(ownerVerdict(bound, secretHash)) : std::nullopt;
}

std::optional<CUidState> CSqliteDrawStore::UidState(std::int32_t uid, const std::string& secretHash)
{
    std::optional<std::string> bound;
    std::uint64_t version = 0;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        // Three scalar subqueries make one row even for a uid in neither table, so one statement
        // answers for both. An unknown uid reads as 0, 0 and an empty text: version 0 and no
        // owner.
        CSqliteStatement select(db,
                                "SELECT COALESCE((SELECT version FROM uid_versions WHERE uid = ?1), 0), "
                                "(SELECT COUNT(*) FROM uid_owners WHERE uid = ?1), "
                                "COALESCE((SELECT secret_hash FROM uid_owners WHERE uid = ?1), '')",
                                true); // read for every feed
        select.Bind(uid);
        if (select.Step()) {
            version = static_cast<std::uint64_t>(select.Int(0));
            // The count decides whether an owner exists. The text alone cannot, since COALESCE
            // turns a missing hash into an empty string, which would then pass for a bound one.
            if (select.Int(1) != 0)
                bound = select.Text(2);
        }
        return true;
    });
    return ok ? std::optional<CUidState>(CUidState{ownerVerdict(bound, secretHash), version, bound}) : std::nullopt;
}

// Predictions and version share one snapshot, so the version cannot be newer or older than the
// list it is returned with.
std::optional<CVersionedPredictions> CSqliteDrawStore::VersionedPredictions(std::int32_t uid)
{
    CVersionedPredictions read;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        read.predictions = readPredictions(db, uid, retention.fedPerUid);
        CSqliteStatement select(db, "SELECT version FROM uid_versions WHERE uid = ?", true);
        select.Bind(uid);
        // A uid without a version row counts as version 0, the same value UidState gives it.
        read.version = select.Step() ? static_cast<std::uint64_t>(select.Int(0)) : 0;
        return true;
    });
    return ok ? std::optional<CVersionedPredictions>(std::move(read)) : std::nullopt;
}

// Newest first, and shorter than `count` when the table holds fewer. An empty table gives an empty
// list, not a missing one.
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
        // With no draws the newest issue and day keep the defaults of CStoreStatus.
        if (newest.Step()) {
            status.newestIssue = newest.Int32(0);
            status.newestDay = newest.Int32(1);
        }
        status.prizePool = setting(db, "prize_pool");
        status.prizePoolDay = static_cast<std::int32_t>(setting(db, "prize_pool_day"));
        status.sample = setting(db, "sample") != 0;
        status.lastSyncAttempt = setting(db, "last_sync_attempt");
        status.lastSyncSuccess = setting(db, "last_sync_success");
        return true;
    });
    return ok ? std::optional<CStoreStatus>(status) : std::nullopt;
}

std::optional<std::vector<CNotice>> CSqliteDrawStore::Notices()
{
    // The draw limit of 0 keeps draws out of this read. The predictions of uid 0 and the settings
    // are still queried, then discarded with the rest of the feed.
    std::optional<CFeedSnapshot> feed = ReadFeed(0, 0);
    if (!feed)
        return std::nullopt;
    return std::move(feed->notices);
}

// An address that was never set comes back as an empty string; nothing is returned only when the
// transaction fails.
std::optional<std::string> CSqliteDrawStore::SourceUrl()
{
    std::string url;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        CSqliteStatement select(db, "SELECT value FROM text_settings WHERE name = 'source_url'");
        if (select.Step())
            url = select.Text(0);
        return true;
    });
    return ok ? std::optional<std::string>(std::move(url)) : std::nullopt;
}

std::optional<std::string> CSqliteDrawStore::LatestBacktestReport()
{
    std::string json;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        // Newest goes by id, not by published_at, so a report stored later wins even if it carries
        // an earlier time.
        CSqliteStatement latest(db, "SELECT report FROM backtest_reports ORDER BY id DESC LIMIT 1");
        if (latest.Step())
            json = latest.Text(0);
        return true;
    });
    return ok ? std::optional<std::string>(std::move(json)) : std::nullopt;
}

// One transaction spans all the tables, so a write that touches several of them, such as an upload
// with its predictions, is seen whole or not at all.
std::optional<CStoreContent> CSqliteDrawStore::ReadAll()
{
    CStoreContent content;
    const bool ok = InReadTransaction("read", [&](sqlite3* db) {
        content = readContent(db);
        return true;
    });
    return ok ? std::optional<CStoreContent>(std::move(content)) : std::nullopt;
}
