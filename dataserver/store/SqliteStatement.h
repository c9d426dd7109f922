// A prepared SQLite statement that binds its values by position: no outside text ever becomes
// part of the SQL itself. Every failure throws CSqliteError; the store catches it at its edge.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class CSqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CSqliteStatement {
public:
    // Kept statements (`keep`, for one run on every request) stay prepared on their connection
    // after use and are found again by their SQL: parsing costs more than running a small query.
    // One at a time per connection and SQL; such a connection is closed with closeSqlite.
    CSqliteStatement(sqlite3* db, std::string_view sql, bool keep = false);
    ~CSqliteStatement();
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    // Binds the next placeholder; returns *this so that binds chain.
    CSqliteStatement& Bind(std::int64_t value);
    CSqliteStatement& Bind(std::string_view text);

    // True while a row is available; false when the statement has finished.
    bool Step();
    std::int64_t Int(int column) const;
    std::int32_t Int32(int column) const;
    std::string Text(int column) const;
    void Reset(); // ready to bind and run again

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
    int nextIndex = 1;
    bool kept = false;
};

// Finalizes the statements left on the connection, kept ones too, and closes it.
void closeSqlite(sqlite3* db);

// Runs SQL without values (schema, pragmas, transaction control).
void execSql(sqlite3* db, const char* sql);
