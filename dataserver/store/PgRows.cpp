/*
 * Holds the SQL that the PostgreSQL store's operations share for draws and settings. Draws travel
 * as twelve integer arrays, one per column, which drawArrays fills and unnestDraws turns back into
 * rows, while readDraw does the reverse for results; the three depend on the same column order as
 * drawColumns. mergeRows cuts its input into batches and reports on each row in input order.
 * Nothing here begins or commits a transaction, so callers must run these steps inside one.
 */
#include "dataserver/store/internal/PgRows.h"

#include <map>
#include <set>

namespace pgrows {

namespace {

// The merge by source rank of rows with distinct issues, as one statement: a row is inserted,
// or replaces the stored one when its source is at least as good and something differs. The
// answer lists the rows stored before (kind 0) and the issues written (kind 1).
const std::string& mergeStatement()
{
    // Built once; the unchanging text also lets each connection reuse a single prepared statement
    // for merges.
    static const std::string sql = [] {
        std::string set;
        std::string stored;
        std::string given;
        for (const char* column : {"red1", "red2", "red3", "red4", "red5", "red6", "blue", "open_day",
                                   "winners", "bonus", "source"}) {
            const std::string name = column;
            set += (set.empty() ? "" : ", ") + name + " = excluded." + name;
            stored += (stored.empty() ? "" : ", ") + std::string("draws.") + name;
            given += (given.empty() ? "" : ", ") + std::string("excluded.") + name;
        }
        // The parts of one WITH statement see the same snapshot, so old shows the draws as they
        // were before merged writes them. IS DISTINCT FROM treats two NULLs as equal, and a row it
        // finds identical is not returned. The zeros in the second SELECT only fill up the columns
        // that UNION ALL requires.
        return "WITH input AS (" + unnestDraws() + "), old AS (SELECT " + drawColumns +
               " FROM draws WHERE issue IN (SELECT issue FROM input)), merged AS (INSERT INTO draws (" +
               drawColumns + ") SELECT " + drawColumns + " FROM input ON CONFLICT (issue) DO UPDATE SET " +
               set + " WHERE excluded.source >= draws.source AND (" + stored + ") IS DISTINCT FROM (" +
               given + ") RETURNING issue) SELECT 0, " + drawColumns +
               " FROM old UNION ALL SELECT 1, issue, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM merged";
    }();
    return sql;
}

void mergeBatch(CPgConnection& conn, const std::vector<CStoredDraw>& batch, CMergeResult& result)
{
    // Issues must not repeat within the batch: PostgreSQL refuses an ON CONFLICT update that
    // touches the same row twice.
    const CPgResult rows = conn.Run(mergeStatement(), drawArrays(batch));
    std::map<std::int32_t, CStoredDraw> old;
    std::set<std::int32_t> written;
    // The two kinds may come in any order, so they are collected by issue first and matched to the
    // batch afterwards.
    for (int r = 0; r < rows.Rows(); ++r) {
        if (rows.Int(r, 0) == 0)
            old[rows.Int32(r, 1)] = readDraw(rows, r, 1);
        else
            written.insert(rows.Int32(r, 1));
    }
    // One entry is added to before and one to outcomes for each input row, so the index of both
    // matches the caller's rows. A draw that was not stored before gets a default CStoredDraw.
    for (const CStoredDraw& row : batch) {
        const std::int32_t issue = row.numbers[record::drawIssue];
        const auto found = old.find(issue);
        result.before.push_back(found == old.end() ? CStoredDraw{} : found->second);
        // An issue missing from merged was left alone: kept when the stored source ranks higher,
        // unchanged when the contents were the same. If it is missing from old too, another
        // transaction stored it after the snapshot, and it counts as kept.
        if (written.count(issue))
            result.outcomes.push_back(found == old.end() ? MergeOutcome::added : MergeOutcome::updated);
        else if (found == old.end() || row.source < found->second.source)
            result.outcomes.push_back(MergeOutcome::kept);
        else
            result.outcomes.push_back(MergeOutcome::unchanged);
    }
}

// Rows in order, cut into batches in which no issue repeats (one statement may not change a
// row twice); a later row of the same issue is merged after the earlier one, as given.
std::vector<std::vector<CStoredDraw>> distinctBatches(const std::vector<CStoredDraw>& rows)
{
    // Starts with one batch so that back() is valid; for empty input that batch stays empty and
    // mergeRows skips it.
    std::vector<std::vector<CStoredDraw>> batches(1);
    std::set<std::int32_t> issues;
    for (const CStoredDraw& row : rows) {
        // Issues 7, 8, 7 become the batches {7, 8} and {7}, so the second statement sees what the
        // first wrote for issue 7. The size limit also starts a new batch, after 5000 rows.
        if (!issues.insert(row.numbers[record::drawIssue]).second || batches.back().size() >= 5000) {
            batches.emplace_back();
            issues = {row.numbers[record::drawIssue]};
        }
        batches.back().push_back(row);
    }
    return batches;
}

} // namespace

CStoredDraw readDraw(const CPgResult& rows, int row, int first)
{
    CStoredDraw draw;
    for (int i = 0; i < 8; ++i)
        draw.numbers[i] = rows.Int32(row, first + i);
    // The winner record has its own field order: issue, winners, bonus, open day, taken from
    // columns 0, 9, 10 and 8.
    draw.winner = {draw.numbers[0], rows.Int32(row, first + 9), rows.Int32(row, first + 10),
                   rows.Int32(row, first + 8)};
    draw.source = static_cast<DrawSource>(rows.Int32(row, first + 11));
    return draw;
}

CPgParams drawArrays(const std::vector<CStoredDraw>& rows)
{
    // The parameter count stays at 12 whatever the number of rows, so 5000 draws need 12
    // parameters instead of 60000, and the statement text does not change with the batch size.
    CIntArray columns[12];
    for (const CStoredDraw& draw : rows) {
        for (int i = 0; i < 8; ++i)
            columns[i].Add(draw.numbers[i]);
        columns[8].Add(draw.winner[record::winnerOpenDay]);
        columns[9].Add(draw.winner[record::winnerCount]);
        columns[10].Add(draw.winner[record::winnerBonus]);
        columns[11].Add(static_cast<std::int64_t>(draw.source));
    }
    CPgParams params;
    for (const CIntArray& column : columns)
        params.Add(column.Literal());
    return params;
}

std::string unnestDraws()
{
    // An unnest of several arrays pairs them by position and pads shorter ones with NULL, so the
    // arrays must be equally long. The casts tell the server the type of parameters sent as text.
    return "SELECT * FROM unnest($1::int[], $2::int[], $3::int[], $4::int[], $5::int[], $6::int[], "
           "$7::int[], "
           "$8::int[], $9::int[], $10::int[], $11::int[], $12::int[]) AS input (" +
           std::string(drawColumns) + ")";
}

std::int64_t setting(CPgConnection& conn, const char* name, bool forUpdate)
{
    const CPgResult row = conn.Run(forUpdate ? "SELECT value FROM settings WHERE name = $1 FOR UPDATE"
                                             : "SELECT value FROM settings WHERE name = $1",
                                   CPgParams().Add(name));
    // A name that is not stored reads as 0, and FOR UPDATE then has no row to lock.
    return row.Rows() > 0 ? row.Int(0, 0) : 0;
}

void setSetting(CPgConnection& conn, const char* name, std::int64_t value)
{
    conn.Run("INSERT INTO settings (name, value) VALUES ($1, $2) "
             "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
             CPgParams().Add(name).Add(value));
}

std::int64_t countOf(CPgConnection& conn, const char* sql)
{
    const CPgResult row = conn.Run(sql);
    return row.Rows() > 0 ? row.Int(0, 0) : 0;
}

void insertDrawsIfAbsent(CPgConnection& conn, const std::vector<CStoredDraw>& rows)
{
    // Source rank plays no part here: a draw already stored stays, whatever its source.
    conn.Run("INSERT INTO draws (" + std::string(drawColumns) + ") " + unnestDraws() +
                 " ON CONFLICT (issue) DO NOTHING",
             drawArrays(rows));
}

// Real results replace a sample history whole.
void leaveSampleMode(CPgConnection& conn)
{
    // The row stays locked until the transaction ends, so a second writer waits here, then reads 0
    // and does not delete the real draws the first one stored.
    if (setting(conn, "sample", true) == 0)
        return;
    conn.Run("DELETE FROM draws");
    setSetting(conn, "sample", 0);
    setSetting(conn, "prize_pool", 0);
    // With the day back at 0, the sample's pool cannot outrank the first real one by its date.
    setSetting(conn, "prize_pool_day", 0);
}

void mergeRows(CPgConnection& conn, const std::vector<CStoredDraw>& rows, CMergeResult& result)
{
    result = {};
    for (const std::vector<CStoredDraw>& batch : distinctBatches(rows))
        if (!batch.empty())
            mergeBatch(conn, batch, result);
}

} // namespace pgrows
