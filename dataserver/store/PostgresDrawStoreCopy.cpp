// The PostgreSQL store's side of `migrate`: everything read in one snapshot, and a whole store
// copied in by one transaction that a second run of the same copy leaves unchanged.
#include "dataserver/store/PostgresDrawStore.h"

#include "dataserver/store/PgConnection.h"
#include "dataserver/store/internal/PgRows.h"

using namespace pgrows;

namespace {

// Bounds the size of one statement's array literals; larger copies run several statements in the
// same transaction.
constexpr std::size_t rowsPerStatement = 5000;

// Rows whose id is new are inserted; one whose id holds other values is answered with
// inserted = false (and the transaction is then rolled back); an identical one is not answered.
const char* copyPredictions =
    "INSERT INTO predictions (id, uid, predict_day, draw, red1, red2, red3, red4, red5, red6, blue, "
    "received_at) "
    "SELECT * FROM unnest($1::bigint[], $2::int[], $3::int[], $4::int[], $5::int[], $6::int[], $7::int[], "
    "$8::int[], $9::int[], $10::int[], $11::int[], $12::bigint[]) ON CONFLICT (id) DO UPDATE SET id = "
    "excluded.id "
    "WHERE (predictions.uid, predictions.predict_day, predictions.draw, predictions.red1, predictions.red2, "
    "predictions.red3, predictions.red4, predictions.red5, predictions.red6, predictions.blue, "
    "predictions.received_at) IS DISTINCT FROM (excluded.uid, excluded.predict_day, excluded.draw, "
    "excluded.red1, excluded.red2, excluded.red3, excluded.red4, excluded.red5, excluded.red6, "
    "excluded.blue, "
    "excluded.received_at) RETURNING id, xmax = 0";
// Works as the statement above, for one notice. The update sets id to itself because only a row
// that is inserted or updated is returned, and a clash has to be. xmax is 0 on a freshly inserted
// row and set on an updated one, which tells the two apart.
const char* copyNotice =
    "INSERT INTO notices (id, build, msg, url) VALUES ($1, $2, $3, $4) ON CONFLICT (id) DO UPDATE SET id = "
    "excluded.id WHERE (notices.build, notices.msg, notices.url) IS DISTINCT FROM (excluded.build, "
    "excluded.msg, "
    "excluded.url) RETURNING id, xmax = 0";

// Counts what was inserted; false (and the first clashing id in `problem`) when an id was taken.
bool countInserted(const CPgResult& rows, const char* what, int& copied, std::string* problem)
{
    // Identical rows are not returned, so a second run of the same copy yields no rows and adds 0.
    for (int r = 0; r < rows.Rows(); ++r) {
        // Booleans arrive as the text "t" or "f"; "f" marks an id stored with other values.
        if (rows.Text(r, 1) != "t") {
            if (problem)
                *problem = std::string(what) + " " + rows.Text(r, 0) +
                           " is already stored with other values; migrate into an empty database or one "
                           "copied from the same file";
            return false;
        }
        // Rows counted before a clash do no harm: CopyIn drops the whole report when it refuses.
        ++copied;
    }
    return true;
}

bool copyPredictionRows(CPgConnection& conn, const std::vector<CStoredPrediction>& all, CCopyReport& report,
                        std::string* problem)
{
    for (std::size_t start = 0; start < all.size(); start += rowsPerStatement) {
        // Declared inside the loop so that each statement starts with empty arrays.
        CIntArray columns[12];
        for (std::size_t i = start; i < all.size() && i < start + rowsPerStatement; ++i) {
            columns[0].Add(all[i].id);
            columns[1].Add(all[i].uid);
            // Columns 2 to 10 take the nine record fields in order, from predict_day to blue,
            // between the uid in column 1 and received_at in column 11. They must match $3 to $11
            // of the statement.
            for (int k = 0; k < 9; ++k)
                columns[2 + k].Add(all[i].record[k]);
            columns[11].Add(all[i].receivedAt);
        }
        CPgParams params;
        for (const CIntArray& column : columns)
            params.Add(column.Literal());
        if (!countInserted(conn.Run(copyPredictions, params), "prediction", report.predictionsCopied,
                           problem))
            return false;
    }
    return true;
}

bool copyNotices(CPgConnection& conn, const std::vector<CNotice>& notices, CCopyReport& report,
                 std::string* problem)
{
    // Notices go one at a time, and the first clash stops the copy; the false return makes the
    // transaction roll back what was already inserted.
    for (const CNotice& notice : notices) {
        const CPgResult rows = conn.Run(
            copyNotice, CPgParams().Add(notice.id).Add(notice.build).Add(notice.msg).Add(notice.url));
        if (!countInserted(rows, "notice", report.noticesCopied, problem))
            return false;
    }
    return true;
}

// The keys of the uploads stored, so that a repeat sent after the copy is still known.
void copyUploads(CPgConnection& conn, const std::vector<CStoredUpload>& uploads)
{
    for (std::size_t start = 0; start < uploads.size(); start += rowsPerStatement) {
        CIntArray uid, day, draw;
        // The text array literal is built by hand. Quoting each element keeps commas, braces and
        // empty strings intact, and a quote or backslash inside gets a backslash before it: the
        // single element a"b becomes {"a\"b"}.
        std::string exports = "{";
        for (std::size_t i = start; i < uploads.size() && i < start + rowsPerStatement; ++i) {
            uid.Add(uploads[i].uid);
            day.Add(uploads[i].day);
            draw.Add(uploads[i].draw);
            // The opening brace makes the size 1, so a larger size means an element is already
            // there and a comma is due.
            exports += (exports.size() > 1 ? ",\"" : "\"");
            for (char c : uploads[i].exports)
                exports += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
            exports += '"';
        }
        // Unlike predictions and notices, a key already stored is passed over silently and does
        // not appear in the report.
        conn.Run("INSERT INTO uploads (uid, predict_day, draw, exports) SELECT * FROM unnest($1::int[], "
                 "$2::int[], "
                 "$3::int[], $4::text[]) ON CONFLICT DO NOTHING",
                 CPgParams().Add(uid.Literal()).Add(day.Literal()).Add(draw.Literal()).Add(exports + "}"));
    }
}

void copyDraws(CPgConnection& conn, const CStoreContent& content, CCopyReport& report)
{
    if (content.sample) {
        // A sample history only goes into a store without draws, as the server would make it.
        if (countOf(conn, "SELECT COUNT(*) FROM draws") > 0) {
            // Draws already here that are themselves a sample leave this false, so repeating a
            // sample copy gives no message. Both cases return before the pool is touched.
            report.sampleSkipped = setting(conn, "sample") == 0;
            return;
        }
        insertDrawsIfAbsent(conn, content.draws);
        // The table was just found empty, so the number of rows given stands for the number added.
        report.drawsAdded = static_cast<int>(content.draws.size());
        setSetting(conn, "sample", 1);
    } else if (!content.draws.empty()) {
        // This must come before the merge, because it deletes all stored draws. It also resets the
        // pool day, which the comparison at the end of this function reads.
        leaveSampleMode(conn);
        CMergeResult merged;
        mergeRows(conn, content.draws, merged);
        for (MergeOutcome outcome : merged.outcomes) {
            // Each comparison adds 1 or 0. Identical draws and those outranked by a better stored
            // source are both counted as kept.
            report.drawsAdded += outcome == MergeOutcome::added;
            report.drawsUpdated += outcome == MergeOutcome::updated;
            report.drawsKept += outcome == MergeOutcome::unchanged || outcome == MergeOutcome::kept;
        }
    }
    // A pool of 0 means there is none to copy. On equal days the copied value wins, so a second
    // run writes the same value again; an older day leaves the stored pool as it is. The day is
    // read with a lock so that it cannot change before the write.
    if (content.prizePool != 0 && content.prizePoolDay >= setting(conn, "prize_pool_day", true)) {
        setSetting(conn, "prize_pool", content.prizePool);
        setSetting(conn, "prize_pool_day", content.prizePoolDay);
    }
}

} // namespace

std::optional<CStoreContent> CPostgresDrawStore::ReadAll()
{
    CStoreContent content;
    const bool ok = InReadTransaction("read", [&](CPgConnection& conn) {
        // The body may run again after a serialisation failure, so leftovers from the first
        // attempt are cleared.
        content = {};
        const CPgResult draws = conn.Run(std::string("SELECT ") + drawColumns + " FROM draws ORDER BY issue");
        for (int r = 0; r < draws.Rows(); ++r)
            content.draws.push_back(readDraw(draws, r, 0));
        const CPgResult predictions =
            conn.Run("SELECT id, " + std::string(predictionColumns) + " FROM predictions ORDER BY id");
        // Column 0 is the id, 1 the uid, 2 to 10 the record fields and 11 the time received, the
        // same layout copyPredictionRows writes.
        for (int r = 0; r < predictions.Rows(); ++r) {
            CStoredPrediction& p = content.predictions.emplace_back();
            p.id = predictions.Int(r, 0);
            p.uid = predictions.Int32(r, 1);
            for (int i = 0; i < 9; ++i)
                p.record[i] = predictions.Int32(r, 2 + i);
            p.receivedAt = predictions.Int(r, 11);
        }
        const CPgResult notices = conn.Run("SELECT id, build, msg, url FROM notices ORDER BY id");
        for (int r = 0; r < notices.Rows(); ++r)
            content.notices.push_back(
                {notices.Int(r, 0), notices.Int32(r, 1), notices.Text(r, 2), notices.Text(r, 3)});
        const CPgResult uploads = conn.Run("SELECT uid, predict_day, draw, exports FROM uploads");
        for (int r = 0; r < uploads.Rows(); ++r)
            content.uploads.push_back(
                {uploads.Int32(r, 0), uploads.Int32(r, 1), uploads.Int32(r, 2), uploads.Text(r, 3)});
        // Settings are read without the forUpdate flag, since PostgreSQL refuses FOR UPDATE in a
        // read-only transaction.
        content.prizePool = setting(conn, "prize_pool");
        content.prizePoolDay = static_cast<std::int32_t>(setting(conn, "prize_pool_day"));
        content.sample = setting(conn, "sample") != 0;
        return true;
    });
    return ok ? std::optional<CStoreContent>(std::move(content)) : std::nullopt;
}

std::optional<CCopyReport> CPostgresDrawStore::CopyIn(const CStoreContent& content, std::string* problem)
{
    CCopyReport report;
    std::string refusal;
    const bool ok = InSharedWrite("migrate", [&](CPgConnection& conn) {
        // Both are reset because a deadlock makes InSharedWrite run the body again; otherwise the
        // counts of the failed attempt would be added to the new ones.
        report = {};
        refusal.clear();
        // Held until the transaction ends, this keeps other holders of the same lock from filling
        // or extending the sample between the checks in copyDraws and the commit.
        conn.Run("SELECT pg_advisory_xact_lock($1)", CPgParams().Add(sampleLock));
        copyDraws(conn, content, report);
        copyUploads(conn, content.uploads);
        // Returning false here rolls back the draws and uploads written above as well, so a clash
        // leaves no partial copy.
        if (!copyPredictionRows(conn, content.predictions, report, &refusal) ||
            !copyNotices(conn, content.notices, report, &refusal))
            return false;
        // Rows made by the server after the copy get ids above the copied ones; a sequence is
        // only ever moved forward (an instance may be handing out ids meanwhile).
        for (const char* table : {"predictions", "notices"})
            conn.Run(
                "SELECT setval(s, m) FROM (SELECT pg_get_serial_sequence($1, 'id') AS s, MAX(id) AS m FROM " +
                    std::string(table) +
                    ") AS newest WHERE m > COALESCE(pg_sequence_last_value(s::regclass), 0)",
                CPgParams().Add(table));
        // With copied ids up to 40 and a sequence last at 12, the statement above sets it to 40
        // and the next id is 41; with the sequence at 50 it does nothing. An empty table has a
        // null MAX, which fails the condition too. PostgreSQL does not undo setval on a rollback,
        // which at worst leaves a gap in the ids.
        return true;
    });
    // An empty refusal means the failure came from the connection or a statement rather than from
    // a clashing id; InTransaction has logged the details, so the caller gets a general text.
    if (!ok) {
        if (problem)
            *problem = refusal.empty() ? "the database refused the copy" : refusal;
        return std::nullopt;
    }
    return report;
}
