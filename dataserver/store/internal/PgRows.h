// The PostgreSQL store's rows as statements see them: column lists, array parameters for
// statements over many rows at once, and the settings table. Shared by the store and its copy.
#pragma once

#include "dataserver/store/DrawStore.h"
#include "dataserver/store/PgConnection.h"

#include <string>
#include <vector>

namespace pgrows {

constexpr const char* drawColumns =
    "issue, red1, red2, red3, red4, red5, red6, blue, open_day, winners, bonus, source";
constexpr const char* predictionColumns =
    "uid, predict_day, draw, red1, red2, red3, red4, red5, red6, blue, received_at";
constexpr const char* readOnlySnapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

// A PostgreSQL array literal of whole numbers, "{1,2,3}", passed as one parameter.
class CIntArray {
public:
    void Add(std::int64_t value)
    {
        text += text.size() > 1 ? "," : "";
        text += std::to_string(value);
    }
    std::string Literal() const { return text + "}"; }

private:
    std::string text = "{";
};

// The draw in columns first .. first+11 of a row, in the order of drawColumns.
CStoredDraw readDraw(const CPgResult& rows, int row, int first);

// The twelve columns of `rows` as array parameters $1..$12, in the order of drawColumns, and
// the SELECT that turns them back into rows (named as drawColumns).
CPgParams drawArrays(const std::vector<CStoredDraw>& rows);
std::string unnestDraws();

std::int64_t setting(CPgConnection& conn, const char* name, bool forUpdate = false); // 0 when unset
void setSetting(CPgConnection& conn, const char* name, std::int64_t value);
std::int64_t countOf(CPgConnection& conn, const char* sql); // the first column of the first row

// The advisory lock held while the sample history is filled or extended, by any instance.
constexpr std::int64_t sampleLock = 0x71756f7276656c02;

void insertDrawsIfAbsent(CPgConnection& conn, const std::vector<CStoredDraw>& rows);
// Real results replace a sample history whole: its draws and its pool go.
void leaveSampleMode(CPgConnection& conn);
// Merges `rows` by source rank (see CDrawStore::MergeDraws) into `result`, replacing it.
void mergeRows(CPgConnection& conn, const std::vector<CStoredDraw>& rows, CMergeResult& result);

} // namespace pgrows
