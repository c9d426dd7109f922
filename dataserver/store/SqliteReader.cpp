#include "dataserver/store/SqliteReader.h"

#include "dataserver/store/SqliteStatement.h"
#include "dataserver/store/internal/SqliteRows.h"
#include "dataserver/store/internal/SqliteSchema.h"

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

struct CCloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

bool refused(std::string* problem, std::string reason)
{
    if (problem)
        *problem = std::move(reason);
    return false;
}

// Runs `read` on `path` opened read-only, inside one read transaction; `read` answers false
// (with its reason) to refuse the file. False, with the reason in `problem`, on any refusal.
bool readSnapshot(const std::string& path, std::string* problem,
                  const std::function<bool(sqlite3*, std::string*)>& read)
{
    sqlite3* opened = nullptr;
    // Read-only, and the schema never migrated: a reader must not change the file. The snapshot
    // below sees one state of the file even while a server writes it.
    const int status =
        sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, CCloseDatabase> db(opened);
    if (status != SQLITE_OK)
        return refused(problem, opened ? sqlite3_errmsg(opened) : "out of memory");
    sqlite3_busy_timeout(db.get(), 10000);
    if (const std::string damage = sqliterows::quickCheck(db.get()); !damage.empty())
        return refused(problem, "the database is damaged (" + damage + ")");
    try {
        execSql(db.get(), "BEGIN");
        const std::int64_t version = storedSqliteSchema(db.get());
        if (version > newestSqliteSchema())
            return refused(problem, "the database has schema version " + std::to_string(version) +
                                        ", newer than this server's " + std::to_string(newestSqliteSchema()));
        if (!read(db.get(), problem))
            return false;
        execSql(db.get(), "COMMIT");
        return true;
    } catch (const CSqliteError& error) {
        return refused(problem, error.what());
    }
}

} // namespace

std::optional<CStoreContent> readSqliteDatabase(const std::string& path, std::string* problem)
{
    CStoreContent content;
    if (!readSnapshot(path, problem, [&](sqlite3* db, std::string*) {
            content = sqliterows::readContent(db);
            return true;
        }))
        return std::nullopt;
    return content;
}

std::optional<CStoredHistory> readSqliteHistory(const std::string& path, std::string* problem)
{
    CStoredHistory history;
    if (!readSnapshot(path, problem, [&](sqlite3* db, std::string* why) {
            if (!sqliterows::hasTable(db, "draws"))
                return refused(why, "not a data server database (it has no draws table)");
            history.draws = sqliterows::readDraws(db);
            history.sample = sqliterows::hasTable(db, "settings") && sqliterows::setting(db, "sample") != 0;
            return true;
        }))
        return std::nullopt;
    return history;
}
