/*
 * Wraps one prepared SQLite statement for its whole life: prepare in the constructor, bind left to
 * right, step through rows, read columns, finalize in the destructor. Failed calls to prepare,
 * bind and step throw CSqliteError with the connection's own message. A statement can run again
 * after Reset.
 */
#include "dataserver/SqliteStatement.h"

#include <sqlite3.h>

namespace {

[[noreturn]] void raise(sqlite3* db, const char* what)
{
    throw CSqliteError(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

CSqliteStatement::CSqliteStatement(sqlite3* db, std::string_view sql) : db(db)
{
    // On failure SQLite leaves the handle null, so throwing from here, where no destructor runs,
    // leaks nothing.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        raise(db, "prepare");
}

CSqliteStatement::~CSqliteStatement()
{
    sqlite3_finalize(statement);
}

CSqliteStatement& CSqliteStatement::Bind(std::int64_t value)
{
    if (sqlite3_bind_int64(statement, nextIndex++, value) != SQLITE_OK)
        raise(db, "bind");
    return *this;
}

CSqliteStatement& CSqliteStatement::Bind(std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may die before Step.
    if (sqlite3_bind_text(statement, nextIndex++, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        raise(db, "bind");
    return *this;
}

bool CSqliteStatement::Step()
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raise(db, "step");
}

std::int64_t CSqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(statement, column);
}

std::int32_t CSqliteStatement::Int32(int column) const
{
    return static_cast<std::int32_t>(sqlite3_column_int64(statement, column));
}

std::string CSqliteStatement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    // The length is asked for after the text call, which may convert the value; NULL becomes an
    // empty string.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

void CSqliteStatement::Reset()
{
    sqlite3_reset(statement);
    // sqlite3_reset keeps the bound values, so they are cleared separately.
    sqlite3_clear_bindings(statement);
    nextIndex = 1;
}

void execSql(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the free below releases it.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw CSqliteError(text);
    }
}
