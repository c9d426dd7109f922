/*
 * Opens the file, checks it for damage, then reads schema version and content inside one
 * transaction. Each failure goes through `refused`, which stores the reason if the caller wants
 * one and returns an empty result.
 */
#include "dataserver/store/SqliteCopySource.h"

#include "dataserver/store/SqliteStatement.h"
#include "dataserver/store/internal/SqliteRows.h"
#include "dataserver/store/internal/SqliteSchema.h"

#include <sqlite3.h>

#include <memory>

namespace {

struct CCloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

std::optional<CStoreContent> refused(std::string* problem, std::string reason)
{
    if (problem)
        *problem = std::move(reason);
    return std::nullopt;
}

} // namespace

std::optional<CStoreContent> readSqliteDatabase(const std::string& path, std::string* problem)
{
    sqlite3* opened = nullptr;
    // Read-only, and the schema never migrated: a copy must not change its source. The snapshot
    // below sees one state of the file even while a server writes it.
    const int status =
        sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owns the handle before the status is tested, since SQLite can return one even when opening
    // fails, and it must still be closed.
    const std::unique_ptr<sqlite3, CCloseDatabase> db(opened);
    if (status != SQLITE_OK)
        return refused(problem, opened ? sqlite3_errmsg(opened) : "out of memory");
    sqlite3_busy_timeout(db.get(), 10000);
    if (const std::string damage = sqliterows::quickCheck(db.get()); !damage.empty())
        return refused(problem, "the database is damaged (" + damage + ")");
    try {
        // Holds the version check and the content to one state of the file. On a refusal or an
        // exception nothing is rolled back explicitly; closing the connection ends the
        // transaction.
        execSql(db.get(), "BEGIN");
        const std::int64_t version = storedSqliteSchema(db.get());
        if (version > newestSqliteSchema())
            return refused(problem, "the database has schema version " + std::to_string(version) +
                                        ", newer than this server's " + std::to_string(newestSqliteSchema()));
        CStoreContent content = sqliterows::readContent(db.get());
        execSql(db.get(), "COMMIT");
        return content;
    } catch (const CSqliteError& error) {
        return refused(problem, error.what());
    }
}
