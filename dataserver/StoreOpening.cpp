/*
 * Chooses and opens the draw store the command line asks for, a PostgreSQL database or an SQLite
 * file, and picks the sync guard to match. An empty database option means the default path
 * throughout. openDrawStore does not call databaseFolderProblem, so a caller wanting that clearer
 * message asks for it first.
 */
#include "dataserver/StoreOpening.h"

#include "dataserver/store/DatabaseAddress.h"
#include "dataserver/store/PostgresDrawStore.h"
#include "dataserver/store/SqliteDrawStore.h"
#include "dataserver/sync/PostgresSyncGuard.h"

#include <filesystem>
#include <system_error>

std::string shownDatabase(const CCommandLine& line)
{
    return line.database.empty() ? defaultDatabasePath() : displayedDatabaseAddress(line.database);
}

std::string databaseFolderProblem(const CCommandLine& line)
{
    if (line.database.empty())
        return {};
    const CDatabaseAddress address = parseDatabaseAddress(line.database);
    if (address.kind != CDatabaseAddress::Kind::sqliteFile)
        return {};
    const std::filesystem::path folder = std::filesystem::path(address.value).parent_path();
    std::error_code error;
    // A bare file name has no parent and means the current folder. With the error code
    // is_directory does not throw; a failed lookup counts as no folder.
    if (folder.empty() || std::filesystem::is_directory(folder, error))
        return {};
    return "no folder " + folder.string() + " for the database " + address.value +
           " (a new database is made only in a folder that exists)";
}

std::unique_ptr<CDrawStore> openDrawStore(const CCommandLine& line, std::string* problem)
{
    const CDatabaseAddress address =
        parseDatabaseAddress(line.database.empty() ? defaultDatabasePath() : line.database);
    std::string reason;
    std::unique_ptr<CDrawStore> store;
    switch (address.kind) {
    case CDatabaseAddress::Kind::refused:
        if (problem)
            *problem =
                line.database.empty() ? "no place for the database; use --database FILE" : address.problem;
        return nullptr;
    case CDatabaseAddress::Kind::postgres:
        store = CPostgresDrawStore::Open(address.value, line.connections, &reason);
        break;
    case CDatabaseAddress::Kind::sqliteFile:
        // Folders are created only for the default path; a path the user named is opened as it
        // stands.
        if (line.database.empty() && !createParentFolders(address.value, &reason)) {
            if (problem)
                *problem = "no place for the database " + reason + "; use --database FILE";
            return nullptr;
        }
        store = CSqliteDrawStore::Open(address.value, &reason);
        break;
    }
    // Opening failed with a reason; problem may be null when the caller wants none.
    if (!store && problem)
        *problem = "cannot open " + shownDatabase(line) + ": " + reason;
    return store;
}

std::unique_ptr<CSyncGuard> makeSyncGuard(CDrawStore& store)
{
    // The store's real type decides: only PostgreSQL gets a guard built on its address, others one
    // within this process.
    if (const auto* postgres = dynamic_cast<const CPostgresDrawStore*>(&store))
        return std::make_unique<CPostgresSyncGuard>(postgres->Uri());
    return std::make_unique<CInProcessSyncGuard>();
}
