// Reads a SQLite database of this server without changing the file: it is opened read-only and
// its schema is never migrated, so a database of an older schema is read as it stands (a table
// it lacks reads as empty), and one consistent snapshot is read even while a server writes it.
// The copy into another store reads all of it; the backtest reads its draws.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <optional>
#include <string>
#include <vector>

// Everything `path` holds; nothing (the reason in `problem`) when the file cannot be read, is
// damaged, or has a schema newer than this server's.
std::optional<CStoreContent> readSqliteDatabase(const std::string& path, std::string* problem);

struct CStoredHistory {
    std::vector<CStoredDraw> draws; // by issue
    bool sample = false;            // the draws are the generated sample history
};

// The draws `path` holds; nothing (the reason in `problem`) as for readSqliteDatabase, and also
// when the file is no database of this server (it has no draws table).
std::optional<CStoredHistory> readSqliteHistory(const std::string& path, std::string* problem);
