// The SQLite store's rows as statements see them: the draw columns, the settings table, and the
// statements that its reads, its writes and a read-only copy of a whole file share.
#pragma once

#include "dataserver/store/DrawStore.h"
#include "dataserver/store/SqliteStatement.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace sqliterows {

constexpr const char* drawColumns =
    "issue, red1, red2, red3, red4, red5, red6, blue, open_day, winners, bonus, source";
constexpr const char* readVersion = "SELECT version FROM shared_version";

void reportError(const char* operation, const std::exception& error);

// Runs `work` inside one transaction begun by `begin`; rolls back and reports on any error.
bool inTransaction(sqlite3* db, const char* begin, const char* operation, const std::function<bool()>& work);

// SQLite's quick check of every page: empty when it passes, else its first finding.
std::string quickCheck(sqlite3* db);

// The draw in the first twelve columns of a row, in the order of drawColumns.
CStoredDraw readDraw(const CSqliteStatement& row);
// Every draw, by issue.
std::vector<CStoredDraw> readDraws(sqlite3* db);

bool hasTable(sqlite3* db, const char* name);

std::int64_t setting(sqlite3* db, const char* name); // 0 when unset
void setSetting(sqlite3* db, const char* name, std::int64_t value);
std::int64_t countOf(sqlite3* db, const char* sql); // the first column of the first row

// The newest `limit` predictions of `uid`, oldest first.
std::vector<PredictionRecord> readPredictions(sqlite3* db, std::int32_t uid, int limit);
std::vector<CNotice> readNotices(sqlite3* db); // by id
// The hash of the secret bound to `uid`; nothing when none is.
std::optional<std::string> boundSecret(sqlite3* db, std::int32_t uid);

// Everything stored; a table that a database of an older schema lacks is read as empty.
CStoreContent readContent(sqlite3* db);

// Inserts `rows` with `verb` ("INSERT", "REPLACE", "INSERT OR IGNORE").
void insertDraws(sqlite3* db, const std::vector<CStoredDraw>& rows, const char* verb);
// Real results replace a sample history whole: its draws and its pool go.
void leaveSampleMode(sqlite3* db);
// Merges one row by source rank (see CDrawStore::MergeDraws); `before` gets the row stored.
MergeOutcome mergeRow(sqlite3* db, const CStoredDraw& row, CStoredDraw& before);

} // namespace sqliterows
