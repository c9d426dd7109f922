// The SQLite store's writes, each one transaction; those of what every feed shares are counted.
#include "dataserver/store/SqliteDrawStore.h"

#include "dataserver/store/internal/SqliteRows.h"

#include <sqlite3.h>

using namespace sqliterows;

std::optional<OwnerVerdict> CSqliteDrawStore::ClaimUid(std::int32_t uid, const std::string& secretHash)
{
    // Mostly the uid is bound already: a read, and a write only to bind it.
    const std::optional<OwnerVerdict> seen = OwnerOf(uid, secretHash);
    // Three cases end here without a write: the read failed, the uid already has a verdict other
    // than unbound, or the caller brought no hash. An empty hash is therefore never bound by this
    // method.
    if (!seen || *seen != OwnerVerdict::unbound || secretHash.empty())
        return seen;
    std::optional<std::string> bound;
    const bool ok = InWriteTransaction("bind uid", [&](sqlite3* db) {
        // Another claim may have bound the uid since the read above. OR IGNORE then leaves that
        // binding in place instead of failing or replacing it.
        CSqliteStatement bind(db, "INSERT OR IGNORE INTO uid_owners (uid, secret_hash, bound_at) VALUES (?, ?, "
                                  "CAST(strftime('%s', 'now') AS INTEGER))");
        bind.Bind(uid).Bind(secretHash).Step();
        // The hash is read back, not assumed to be ours. If A and B both saw the uid unbound and A
        // wrote first, B reads A's hash here and is judged against it.
        bound = boundSecret(db, uid);
        return true;
    });
    return ok ? std::optional<OwnerVerdict>(ownerVerdict(bound, secretHash)) : std::nullopt;
}

// False means that the uid had no owner; nothing means that the write failed and any binding still
// stands.
std::optional<bool> CSqliteDrawStore::UnbindUid(std::int32_t uid)
{
    bool removed = false;
    const bool ok = InWriteTransaction("unbind uid", [&](sqlite3* db) {
        CSqliteStatement remove(db, "DELETE FROM uid_owners WHERE uid = ?");
        remove.Bind(uid).Step();
        removed = sqlite3_changes(db) > 0;
        return true;
    });
    return ok ? std::optional<bool>(removed) : std::nullopt;
}

// The upload's mark and its predictions are committed together. Were the mark stored alone and the
// predictions lost, the client's next attempt would be taken for a repeat and dropped.
bool CSqliteDrawStore::AddPredictions(const CUploadForm& form, std::int64_t receivedAt)
{
    return InWriteTransaction("upload", [&](sqlite3* db) {
        // A client sends an upload again when it saw no answer: the same upload counts once.
        CSqliteStatement seen(db, "INSERT OR IGNORE INTO uploads (uid, predict_day, draw, exports) "
                                  "VALUES (?, ?, ?, ?)");
        seen.Bind(form.uid).Bind(form.day).Bind(form.draw).Bind(uploadEntriesText(form)).Step();
        // No row changed means that this upload is already stored. It is answered as a success, so
        // the client stops sending.
        if (sqlite3_changes(db) == 0)
            return true;
        CSqliteStatement insert(db,
                                "INSERT INTO predictions (uid, predict_day, draw, red1, red2, red3, red4, "
                                "red5, red6, blue, received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto& entry : form.entries) {
            // Values are bound in the order of the placeholders: three from the form, the numbers
            // of the entry, then the time. With eleven placeholders, an entry has to supply seven
            // numbers.
            insert.Bind(form.uid).Bind(form.day).Bind(form.draw);
            for (std::int32_t number : entry)
                insert.Bind(number);
            insert.Bind(receivedAt).Step();
            insert.Reset();
        }
        // Runs after the inserts so that the new rows count. With a limit of 3 and ids 4, 7, 9 and
        // 12, the inner query picks 12, 9 and 7, the minimum is 7, and 4 is deleted. With fewer
        // rows than the limit, the minimum is the oldest row and nothing goes.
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

// Outcomes and earlier rows are filled in step with `rows`, so index i means the same draw in all
// three. An error in one row undoes the whole batch.
std::optional<CMergeResult> CSqliteDrawStore::MergeDraws(const std::vector<CStoredDraw>& rows,
                                                         std::optional<CPoolReading> pool)
{
    CMergeResult result;
    const bool ok = InSharedWrite("import", [&](sqlite3* db) {
        // Must come before the first merge: it empties the table of generated draws, which would
        // otherwise mix with the imported ones or be compared with them.
        leaveSampleMode(db);
        for (const CStoredDraw& row : rows) {
            CStoredDraw& before = result.before.emplace_back();
            result.outcomes.push_back(mergeRow(db, row, before));
        }
        // An older reading must not replace a newer one. With day 10 stored, a reading of day 9 is
        // ignored, while one of day 10 or 11 is taken.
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
        // The amount is dated by the newest draw, or 0 without draws, so MergeDraws will later
        // ignore readings from before that day. Unlike there, the stored day is not compared
        // first.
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
        // The row id belongs to the connection, so it is read here, before the connection can be
        // used for another insert.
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
        // An unknown id makes the body answer false, so the caller sees the same result as for a
        // failed write.
        return sqlite3_changes(db) > 0;
    });
}

bool CSqliteDrawStore::FillSample(const std::vector<CStoredDraw>& rows, std::int64_t pool)
{
    return InSharedWrite("sample history", [&](sqlite3* db) {
        // Generated draws go only into an empty table. The check sits inside the write
        // transaction, so no draw can arrive between it and the inserts.
        if (countOf(db, "SELECT COUNT(*) FROM draws") > 0)
            return false;
        insertDraws(db, rows, "INSERT");
        setSetting(db, "sample", 1);
        setSetting(db, "prize_pool", pool);
        // The last row supplies the day of the pool, so `rows` has to be ordered with the newest
        // draw at the end.
        setSetting(db, "prize_pool_day", rows.empty() ? 0 : rows.back().winner[record::winnerOpenDay]);
        return true;
    });
}

bool CSqliteDrawStore::ExtendSample(const std::vector<CStoredDraw>& rows, std::int64_t pool)
{
    return InSharedWrite("sample history", [&](sqlite3* db) {
        // Once MergeDraws has left sample mode, this refusal keeps generated draws away from the
        // imported history.
        if (setting(db, "sample") == 0)
            return false;
        // Rows may overlap the stored ones: an issue already present keeps its stored draw. The
        // plain INSERT of FillSample would fail instead.
        insertDraws(db, rows, "INSERT OR IGNORE");
        setSetting(db, "prize_pool", pool);
        // Without new rows the day stays as it was, though the amount is still replaced.
        setSetting(db, "prize_pool_day", rows.empty() ? setting(db, "prize_pool_day") : rows.back().winner[record::winnerOpenDay]);
        return true;
    });
}

bool CSqliteDrawStore::SetSourceUrl(const std::string& url)
{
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
        setSetting(db, "last_sync_attempt", time);
        // The success time moves only on success. A good sync at 100 and a failed one at 200 leave
        // the attempt at 200 and the success at 100.
        if (succeeded)
            setSetting(db, "last_sync_success", time);
        return true;
    });
}

// Reports are added, not replaced; LatestBacktestReport picks the one with the highest id.
bool CSqliteDrawStore::AddBacktestReport(const std::string& json, std::int64_t publishedAt)
{
    return InWriteTransaction("publish backtest", [&](sqlite3* db) {
        CSqliteStatement insert(db, "INSERT INTO backtest_reports (published_at, report) VALUES (?, ?)");
        insert.Bind(publishedAt).Bind(json).Step();
        return true;
    });
}
