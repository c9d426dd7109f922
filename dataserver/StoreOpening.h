// Opens the store the command line names: a SQLite file (the default place when none is
// given) or a PostgreSQL database by its connection URI.
#pragma once

#include "dataserver/CommandLine.h"
#include "dataserver/store/DrawStore.h"
#include "dataserver/sync/SyncGuard.h"

#include <memory>
#include <string>

// Nothing when the value is refused or the database cannot be opened; `problem` then says why
// and names the database as displayedDatabaseAddress shows it (never with its password).
std::unique_ptr<CDrawStore> openDrawStore(const CCommandLine& line, std::string* problem);

// Why a SQLite file named by --database cannot be made: its folder does not exist or is no
// folder (a mistyped path would otherwise become a new, empty database); empty when it can. The
// default place is made as needed instead.
std::string databaseFolderProblem(const CCommandLine& line);

// The database the command line names, as it may be shown.
std::string shownDatabase(const CCommandLine& line);

// What lets one results sync run at a time: within this process for SQLite (another process
// syncing the same file waits for the database's write lock), across every instance for
// PostgreSQL.
std::unique_ptr<CSyncGuard> makeSyncGuard(CDrawStore& store);
