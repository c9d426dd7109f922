// The PostgreSQL store's writes, each one transaction; those of what every feed shares are
// counted and take the version row first.
#include "dataserver/store/PostgresDrawStore.h"

#include "core/Utf8Text.h"
#include "dataserver/store/PgConnection.h"
#include "dataserver/store/internal/PgRows.h"

using namespace pgrows;

namespace {

// PostgreSQL text holds neither a NUL nor broken UTF-8; the feed would show both as U+FFFD.
std::string storableText(const std::string& text)
{
    // Repair comes first, then each NUL byte is replaced by the three bytes of U+FFFD, so "a",
    // NUL, "b" grows from 3 bytes to 5. Going byte by byte is sound because a zero byte is never
    // part of a longer UTF-8 sequence.
    std::string out;
    for (char c : repairUtf8(text))
        out += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
    return out;
}

} // namespace

std::optional<OwnerVerdict> CPostgresDrawStore::ClaimUid(std::int32_t uid, const std::string& secretHash)
{
    // Mostly the uid is bound already: a read, and a write only to bind it.
    const std::optional<OwnerVerdict> seen = OwnerOf(uid, secretHash);
    // Ends here when the read failed, when the uid has an owner already, or when there is no
    // secret to bind; an empty hash is never stored.
    if (!seen || *seen != OwnerVerdict::unbound || secretHash.empty())
        return seen;
    std::optional<std::string> bound;
    // One statement: two instances that see the first secrets of one uid at once bind one of them.
    const bool ok = InTransaction(nullptr, "bind uid", [&](CPgConnection& conn) {
        // The final SELECT sees the table as it was before the insert. A new binding therefore
        // comes from `added` alone and an older one from uid_owners alone, so at most one row
        // returns.
        const CPgResult row = conn.Run(
            "WITH added AS (INSERT INTO uid_owners (uid, secret_hash, bound_at) "
            "SELECT $1::INTEGER, $2::TEXT, EXTRACT(EPOCH FROM now())::BIGINT WHERE $2::TEXT <> '' "
            "ON CONFLICT (uid) DO NOTHING RETURNING secret_hash) "
            "SELECT secret_hash FROM added UNION ALL SELECT secret_hash FROM uid_owners WHERE uid = $1",
            CPgParams().Add(uid).Add(secretHash));
        bound = row.Rows() > 0 ? std::optional<std::string>(row.Text(0, 0)) : std::nullopt;
        if (!bound && !secretHash.empty()) {
            // Another instance bound it after this statement's snapshot was taken.
            const CPgResult again =
                conn.Run("SELECT secret_hash FROM uid_owners WHERE uid = $1", CPgParams().Add(uid));
            bound = again.Rows() > 0 ? std::optional<std::string>(again.Text(0, 0)) : std::nullopt;
        }
        return true;
    });
    // The verdict compares with the hash that ended up stored, so the instance that lost the race
    // is judged against the winner's secret.
    return ok ? std::optional<OwnerVerdict>(ownerVerdict(bound, secretHash)) : std::nullopt;
}

// False means that the uid had no binding; an empty optional means that the delete failed.
std::optional<bool> CPostgresDrawStore::UnbindUid(std::int32_t uid)
{
    bool removed = false;
    const bool ok = InTransaction(nullptr, "unbind uid", [&](CPgConnection& conn) {
        removed = conn.Run("DELETE FROM uid_owners WHERE uid = $1", CPgParams().Add(uid)).Affected() > 0;
        return true;
    });
    return ok ? std::optional<bool>(removed) : std::nullopt;
}

bool CPostgresDrawStore::AddPredictions(const CUploadForm& form, std::int64_t receivedAt)
{
    // The entries are turned on their side: two entries of seven numbers become seven arrays of
    // two, which unnest zips back into two rows.
    CIntArray numbers[std::tuple_size_v<UploadEntry>]; // one column per ball
    for (const UploadEntry& entry : form.entries)
        for (std::size_t i = 0; i < entry.size(); ++i)
            numbers[i].Add(entry[i]);
    CPgParams params;
    // The order fixes the placeholders: $1 to $3 are uid, day and draw, $4 the time, $5 the text
    // of the entries, and $6 to $12 the seven columns added below.
    params.Add(form.uid).Add(form.day).Add(form.draw).Add(receivedAt).Add(uploadEntriesText(form));
    for (const CIntArray& column : numbers)
        params.Add(column.Literal());
    // A client sends an upload again when it saw no answer: the same upload counts once, also
    // when the two arrive at two instances at once (the second waits for the first's key).
    return InWriteTransaction("upload", [&](CPgConnection& conn) {
        // `seen` holds a row only if the upload was new, and EXISTS makes the predictions depend
        // on it, so a repeat inserts nothing and still succeeds. Sorting by the ordinality n
        // inserts the entries in the order they were sent, as readers sort by id.
        conn.Run(
            "WITH seen AS (INSERT INTO uploads (uid, predict_day, draw, exports) VALUES ($1, $2, $3, $5) "
            "ON CONFLICT DO NOTHING RETURNING 1) INSERT INTO predictions (" +
                std::string(predictionColumns) +
                ") SELECT $1, $2, $3, red1, red2, red3, red4, red5, red6, blue, $4 FROM unnest($6::int[], "
                "$7::int[], $8::int[], $9::int[], $10::int[], $11::int[], $12::int[]) WITH ORDINALITY AS "
                "entry (red1, red2, red3, red4, red5, red6, blue, n) WHERE EXISTS (SELECT 1 FROM seen) "
                "ORDER BY n",
            params);
        return true;
    });
}

std::optional<CMergeResult> CPostgresDrawStore::MergeDraws(const std::vector<CStoredDraw>& rows,
                                                           std::optional<CPoolReading> pool)
{
    CMergeResult result;
    const bool ok = InSharedWrite("import", [&](CPgConnection& conn) {
        // Part of the import's transaction, so a failed import undoes this step too.
        leaveSampleMode(conn);
        mergeRows(conn, rows, result);
        // A reading older than the stored one is ignored, while one of the same day replaces it:
        // with 20240310 stored, a reading of 20240307 changes nothing. Amount and day are written
        // together, as the next comparison relies on the day.
        if (pool && pool->day >= setting(conn, "prize_pool_day", true)) {
            setSetting(conn, "prize_pool", pool->yuan);
            setSetting(conn, "prize_pool_day", pool->day);
        }
        return true;
    });
    return ok ? std::optional<CMergeResult>(std::move(result)) : std::nullopt;
}

bool CPostgresDrawStore::SetPrizePool(std::int64_t yuan)
{
    return InSharedWrite("set pool", [&](CPgConnection& conn) {
        setSetting(conn, "prize_pool", yuan);
        // Dates the amount with the newest draw, or 0 when there is none. MergeDraws then keeps it
        // against older readings and replaces it with one of that day or later.
        setSetting(conn, "prize_pool_day", countOf(conn, "SELECT COALESCE(MAX(open_day), 0) FROM draws"));
        return true;
    });
}

std::optional<std::int64_t> CPostgresDrawStore::AddNotice(const CNotice& notice)
{
    std::int64_t id = 0;
    const bool ok = InSharedWrite("add notice", [&](CPgConnection& conn) {
        const CPgResult row = conn.Run(
            "INSERT INTO notices (build, msg, url) VALUES ($1, $2, $3) RETURNING id",
            CPgParams().Add(notice.build).Add(storableText(notice.msg)).Add(storableText(notice.url)));
        id = row.Int(0, 0);
        return true;
    });
    return ok ? std::optional<std::int64_t>(id) : std::nullopt;
}

bool CPostgresDrawStore::RemoveNotice(std::int64_t id)
{
    return InSharedWrite("remove notice", [&](CPgConnection& conn) {
        // An id without a row makes the body return false, so removing a notice twice does not
        // count as a second success.
        if (conn.Run("DELETE FROM notices WHERE id = $1", CPgParams().Add(id)).Affected() == 0)
            return false;
        return true;
    });
}

bool CPostgresDrawStore::FillSample(const std::vector<CStoredDraw>& rows, std::int64_t pool)
{
    return InSharedWrite("sample history", [&](CPgConnection& conn) {
        // Held until the transaction ends. The count below must be taken under it, or two
        // instances starting together could both find the table empty and both fill it.
        conn.Run("SELECT pg_advisory_xact_lock($1)", CPgParams().Add(sampleLock));
        if (countOf(conn, "SELECT COUNT(*) FROM draws") > 0)
            return false;
        insertDrawsIfAbsent(conn, rows);
        setSetting(conn, "sample", 1);
        setSetting(conn, "prize_pool", pool);
        // Takes the last row as the newest draw, so `rows` must come oldest first, as
        // sampleHistory returns them.
        setSetting(conn, "prize_pool_day", rows.empty() ? 0 : rows.back().winner[record::winnerOpenDay]);
        return true;
    });
}

bool CPostgresDrawStore::ExtendSample(const std::vector<CStoredDraw>& rows, std::int64_t pool)
{
    return InSharedWrite("sample history", [&](CPgConnection& conn) {
        conn.Run("SELECT pg_advisory_xact_lock($1)", CPgParams().Add(sampleLock));
        // Checked under the lock: once the sample flag is 0, no generated draws may be added.
        if (setting(conn, "sample") == 0)
            return false;
        insertDrawsIfAbsent(conn, rows);
        setSetting(conn, "prize_pool", pool);
        // Without new rows the stored day stays, although the pool amount above is still replaced.
        setSetting(conn, "prize_pool_day", rows.empty() ? setting(conn, "prize_pool_day") : rows.back().winner[record::winnerOpenDay]);
        return true;
    });
}

bool CPostgresDrawStore::SetSourceUrl(const std::string& url)
{
    // Not a shared write: the address is no part of a feed, so the shared version need not move.
    return InWriteTransaction("set source", [&](CPgConnection& conn) {
        conn.Run("INSERT INTO text_settings (name, value) VALUES ('source_url', $1) "
                 "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                 CPgParams().Add(storableText(url)));
        return true;
    });
}

bool CPostgresDrawStore::NoteSync(std::int64_t time, bool succeeded)
{
    return InWriteTransaction("note sync", [&](CPgConnection& conn) {
        // Every attempt is noted, but only a success moves the second time: a success at 1000 and
        // a failure at 1600 leave 1600 and 1000.
        setSetting(conn, "last_sync_attempt", time);
        if (succeeded)
            setSetting(conn, "last_sync_success", time);
        return true;
    });
}

bool CPostgresDrawStore::AddBacktestReport(const std::string& json, std::int64_t publishedAt)
{
    return InWriteTransaction("publish backtest", [&](CPgConnection& conn) {
        // Reports are added, never replaced; LatestBacktestReport picks the one with the highest
        // id.
        conn.Run("INSERT INTO backtest_reports (published_at, report) VALUES ($1, $2)",
                 CPgParams().Add(publishedAt).Add(storableText(json)));
        return true;
    });
}
