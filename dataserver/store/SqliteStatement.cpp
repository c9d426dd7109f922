/*
 * Wraps SQLite's prepare, bind, step and column calls in one object, with failures to prepare,
 * bind or step thrown as exceptions. Values are bound in placeholder order, then rows are stepped
 * and read by column. A plain statement is finalized with its object; a kept one is only reset,
 * and the connection's own statement list is the cache in which the next constructor finds it.
 */
#include "dataserver/store/SqliteStatement.h"

#include <sqlite3.h>

namespace {

// Has to follow the failing call directly, since SQLite keeps only the latest error of a
// connection.
[[noreturn]] void raise(sqlite3* db, const char* what)
{
    throw CSqliteError(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A kept statement's text ends in this comment, so that a plain statement of the same SQL is
// never taken for one.
constexpr std::string_view keptMark = "\n/* kept */";

} // namespace

CSqliteStatement::CSqliteStatement(sqlite3* db, std::string_view sql, bool keep) : db(db), kept(keep)
{
    if (!keep) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            raise(db, "prepare");
        return;
    }
    const std::string text = std::string(sql) + std::string(keptMark);
    // A busy match is in the middle of its rows, so it is passed over and another copy is
    // prepared.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (const char* found = sqlite3_sql(s); found && text == found && !sqlite3_stmt_busy(s)) {
            statement = s;
            return;
        }
    if (sqlite3_prepare_v3(db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK)
        raise(db, "prepare");
}

CSqliteStatement::~CSqliteStatement()
{
    if (!kept) {
        sqlite3_finalize(statement);
        return;
    }
    // The reset ends the busy state; without it the constructor would not take this statement
    // again.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

CSqliteStatement& CSqliteStatement::Bind(std::int64_t value)
{
    if (sqlite3_bind_int64(statement, nextIndex++, value) != SQLITE_OK)
        raise(db, "bind");
    return *this;
}

CSqliteStatement& CSqliteStatement::Bind(std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before Step.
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
    // NULL becomes an empty text. The byte count is asked for after the text, because reading the
    // text may convert the value.
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

void CSqliteStatement::Reset()
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    nextIndex = 1;
}

void closeSqlite(sqlite3* db)
{
    // sqlite3_close refuses a connection that still has statements. No CSqliteStatement may
    // outlive this call, as its destructor would touch a finalized statement.
    while (sqlite3_stmt* left = sqlite3_next_stmt(db, nullptr))
        sqlite3_finalize(left);
    sqlite3_close(db);
}

void execSql(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the free, as the message is SQLite's memory and the throw would skip a
        // later free.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw CSqliteError(text);
    }
}
