// The SQLite store's schema, one migration step per version, and the version a database holds.
#pragma once

#include <cstdint>

struct sqlite3;

// The schema version this server writes: the number of its steps.
std::int64_t newestSqliteSchema();

// The version stored in `db`: 0 for a database made before versions existed (or an empty one).
// Reads only; throws CSqliteError on a storage error.
std::int64_t storedSqliteSchema(sqlite3* db);

// Brings `db` up to the newest schema inside the caller's write transaction. Throws CSqliteError
// on a storage error or when the database is newer than this server.
void migrateSqliteSchema(sqlite3* db);
