// The PostgreSQL store's reads: a feed in one repeatable-read snapshot, a single statement
// without a transaction around it (it sees one snapshot by itself).
#include "dataserver/store/PostgresDrawStore.h"

#include "dataserver/store/PgConnection.h"
#include "dataserver/store/internal/PgRows.h"

using namespace pgrows;

namespace {

// Read inside the feed's snapshot by ReadFeed and alone by SharedVersion, so the number handed out
// with a feed can be compared with one asked for later.
constexpr const char* readVersion = "SELECT version FROM shared_version";

// Appends to `feed`, so the caller hands in an empty one. It runs three statements, which agree
// with each other only inside the caller's snapshot.
void readShared(CPgConnection& conn, int drawLimit, CFeedSnapshot& feed)
{
    // Newest day first, the issue deciding between draws of one day. A limit of 0 is valid and
    // gives no draws, which Notices relies on.
    const CPgResult draws = conn.Run(std::string("SELECT ") + drawColumns +
                                         " FROM draws ORDER BY open_day DESC, issue DESC LIMIT $1",
                                     CPgParams().Add(drawLimit));
    for (int r = 0; r < draws.Rows(); ++r)
        feed.draws.push_back(readDraw(draws, r, 0));
    const CPgResult notices = conn.Run("SELECT id, build, msg, url FROM notices ORDER BY id");
    for (int r = 0; r < notices.Rows(); ++r)
        feed.notices.push_back(
            {notices.Int(r, 0), notices.Int32(r, 1), notices.Text(r, 2), notices.Text(r, 3)});
    const CPgResult settings =
        conn.Run("SELECT name, value FROM settings WHERE name IN ('prize_pool', 'prize_pool_day', 'sample')");
    // The rows come in no fixed order, so each is matched by its name. A setting without a row
    // leaves its field as the caller passed it.
    for (int r = 0; r < settings.Rows(); ++r) {
        const std::string name = settings.Text(r, 0);
        // The last branch takes whatever is neither of the two names, which is `sample` only
        // because the query lists three names. A name added to the query needs its own branch
        // here, or it would overwrite the sample flag.
        if (name == "prize_pool")
            feed.prizePool = settings.Int(r, 1);
        else if (name == "prize_pool_day")
            feed.prizePoolDay = static_cast<std::int32_t>(settings.Int(r, 1));
        else
            feed.sample = settings.Int(r, 1) != 0;
    }
}

// The newest `limit` predictions of `uid`, oldest first.
std::vector<PredictionRecord> readPredictions(CPgConnection& conn, std::int32_t uid, int limit)
{
    // The inner query cuts from the newest end and the outer one turns the result round: with ids
    // 1 to 5 and a limit of 3 it picks 5, 4, 3 and returns 3, 4, 5. The column order is the index
    // order of PredictionRecord, since the loop below copies by position.
    const CPgResult rows =
        conn.Run("SELECT predict_day, draw, red1, red2, red3, red4, red5, red6, blue FROM "
                 "(SELECT * FROM predictions WHERE uid = $1 ORDER BY id DESC LIMIT $2) AS newest "
                 "ORDER BY id",
                 CPgParams().Add(uid).Add(limit));
    std::vector<PredictionRecord> predictions(static_cast<std::size_t>(rows.Rows()));
    for (int r = 0; r < rows.Rows(); ++r)
        for (int i = 0; i < 9; ++i)
            predictions[static_cast<std::size_t>(r)][i] = rows.Int32(r, i);
    return predictions;
}

} // namespace

// An empty optional means that the read failed; a uid without predictions still gets a feed, with
// an empty list.
std::optional<CFeedSnapshot> CPostgresDrawStore::ReadFeed(std::int32_t uid, int drawLimit)
{
    CFeedSnapshot feed;
    const bool ok = InReadTransaction("read", [&](CPgConnection& conn) {
        // readShared appends, so every run of this body must start from an empty feed; a second
        // run would otherwise double the draws and notices.
        feed = {};
        readShared(conn, drawLimit, feed);
        feed.predictions = readPredictions(conn, uid, retention.fedPerUid);
        // Taken in the same snapshot as the data it describes. Read after the transaction, it
        // could already count a later write, and old draws would carry the new version.
        feed.sharedVersion = static_cast<std::uint64_t>(countOf(conn, readVersion));
        return true;
    });
    return ok ? std::optional<CFeedSnapshot>(std::move(feed)) : std::nullopt;
}

// Asks for the counter alone, without loading a feed.
std::optional<std::uint64_t> CPostgresDrawStore::SharedVersion()
{
    std::uint64_t version = 0;
    const bool ok = InTransaction(nullptr, "read", [&](CPgConnection& conn) {
        version = static_cast<std::uint64_t>(countOf(conn, readVersion));
        return true;
    });
    return ok ? std::optional<std::uint64_t>(version) : std::nullopt;
}

// Two kinds of absence are kept apart: no row for the uid leaves `bound` empty and still yields a
// verdict, while a failed read yields no verdict at all.
std::optional<OwnerVerdict> CPostgresDrawStore::OwnerOf(std::int32_t uid, const std::string& secretHash)
{
    std::optional<std::string> bound;
    const bool ok = InTransaction(nullptr, "read", [&](CPgConnection& conn) {
        const CPgResult row =
            conn.Run("SELECT secret_hash FROM uid_owners WHERE uid = $1", CPgParams().Add(uid));
        bound = row.Rows() > 0 ? std::optional<std::string>(row.Text(0, 0)) : std::nullopt;
        return true;
    });
    return ok ? std::optional<OwnerVerdict>(ownerVerdict(bound, secretHash)) : std::nullopt;
}

std::optional<std::vector<PredictionRecord>> CPostgresDrawStore::Predictions(std::int32_t uid)
{
    std::vector<PredictionRecord> predictions;
    // One statement sees one snapshot by itself: no transaction around it.
    const bool ok = InTransaction(nullptr, "read", [&](CPgConnection& conn) {
        predictions = readPredictions(conn, uid, retention.fedPerUid);
        return true;
    });
    return ok ? std::optional<std::vector<PredictionRecord>>(std::move(predictions)) : std::nullopt;
}

// Gives in one round trip what OwnerOf and a version query would give in two, and both values come
// from the same moment.
std::optional<CUidState> CPostgresDrawStore::UidState(std::int32_t uid, const std::string& secretHash)
{
    std::optional<std::string> bound;
    std::uint64_t version = 0;
    const bool ok = InTransaction(nullptr, "read", [&](CPgConnection& conn) {
        // Two scalar subqueries always produce exactly one row, with NULL where the uid has no
        // entry. That is why the row count is not checked and the hash is tested with IsNull
        // instead.
        const CPgResult row = conn.Run("SELECT (SELECT version FROM uid_versions WHERE uid = $1), "
                                       "(SELECT secret_hash FROM uid_owners WHERE uid = $1)",
                                       CPgParams().Add(uid));
        version = static_cast<std::uint64_t>(row.Int(0, 0));
        bound = row.IsNull(0, 1) ? std::nullopt : std::optional<std::string>(row.Text(0, 1));
        return true;
    });
    return ok ? std::optional<CUidState>(CUidState{ownerVerdict(bound, secretHash), version, bound}) : std::nullopt;
}

// The list and its version need two statements, so unlike Predictions this takes a read
// transaction: an upload committed between them would otherwise pair the old list with a newer
// version.
std::optional<CVersionedPredictions> CPostgresDrawStore::VersionedPredictions(std::int32_t uid)
{
    CVersionedPredictions read;
    const bool ok = InReadTransaction("read", [&](CPgConnection& conn) {
        read.predictions = readPredictions(conn, uid, retention.fedPerUid);
        const CPgResult row = conn.Run("SELECT version FROM uid_versions WHERE uid = $1", CPgParams().Add(uid));
        // A uid that has no version row yet counts as version 0.
        read.version = row.Rows() > 0 ? static_cast<std::uint64_t>(row.Int(0, 0)) : 0;
        return true;
    });
    return ok ? std::optional<CVersionedPredictions>(std::move(read)) : std::nullopt;
}

std::optional<std::vector<CStoredDraw>> CPostgresDrawStore::NewestDraws(int count)
{
    std::vector<CStoredDraw> draws;
    const bool ok = InTransaction(nullptr, "read", [&](CPgConnection& conn) {
        // Cleared inside the body because the loop below appends.
        draws.clear();
        const CPgResult rows = conn.Run(std::string("SELECT ") + drawColumns +
                                            " FROM draws ORDER BY open_day DESC, issue DESC LIMIT $1",
                                        CPgParams().Add(count));
        for (int r = 0; r < rows.Rows(); ++r)
            draws.push_back(readDraw(rows, r, 0));
        return true;
    });
    return ok ? std::optional<std::vector<CStoredDraw>>(std::move(draws)) : std::nullopt;
}

std::optional<CStoreStatus> CPostgresDrawStore::Status()
{
    CStoreStatus status;
    // The counts, the newest draw and the settings come from separate statements; the snapshot
    // makes them describe one state.
    const bool ok = InReadTransaction("read", [&](CPgConnection& conn) {
        status = {};
        status.draws = countOf(conn, "SELECT COUNT(*) FROM draws");
        status.predictions = countOf(conn, "SELECT COUNT(*) FROM predictions");
        const CPgResult newest =
            conn.Run("SELECT issue, open_day FROM draws ORDER BY open_day DESC, issue DESC LIMIT 1");
        // With no draws there is no row to read, and the newest issue and day keep the values a
        // fresh CStoreStatus has.
        if (newest.Rows() > 0) {
            status.newestIssue = newest.Int32(0, 0);
            status.newestDay = newest.Int32(0, 1);
        }
        status.prizePool = setting(conn, "prize_pool");
        status.prizePoolDay = static_cast<std::int32_t>(setting(conn, "prize_pool_day"));
        status.sample = setting(conn, "sample") != 0;
        status.lastSyncAttempt = setting(conn, "last_sync_attempt");
        status.lastSyncSuccess = setting(conn, "last_sync_success");
        return true;
    });
    return ok ? std::optional<CStoreStatus>(status) : std::nullopt;
}

std::optional<std::vector<CNotice>> CPostgresDrawStore::Notices()
{
    // Reuses the feed read with a limit of 0, so no draws are loaded. The settings and the
    // predictions of uid 0 are still queried and then dropped.
    std::optional<CFeedSnapshot> feed = ReadFeed(0, 0);
    if (!feed)
        return std::nullopt;
    return std::move(feed->notices);
}

std::optional<std::string> CPostgresDrawStore::SourceUrl()
{
    std::string url;
    const bool ok = InTransaction(nullptr, "read", [&](CPgConnection& conn) {
        const CPgResult row = conn.Run("SELECT value FROM text_settings WHERE name = 'source_url'");
        // A missing row and a stored empty address both come back as an empty string; only a
        // failed read gives an empty optional.
        url = row.Rows() > 0 ? row.Text(0, 0) : "";
        return true;
    });
    return ok ? std::optional<std::string>(std::move(url)) : std::nullopt;
}

std::optional<std::string> CPostgresDrawStore::LatestBacktestReport()
{
    std::string json;
    const bool ok = InTransaction(nullptr, "read", [&](CPgConnection& conn) {
        // The highest id decides which report is the latest, not its published_at. Without a
        // report the result is an empty string.
        const CPgResult row = conn.Run("SELECT report FROM backtest_reports ORDER BY id DESC LIMIT 1");
        json = row.Rows() > 0 ? row.Text(0, 0) : "";
        return true;
    });
    return ok ? std::optional<std::string>(std::move(json)) : std::nullopt;
}
