// Reads a whole SQLite database of this server for a copy into another store, without changing
// the file: it is opened read-only and its schema is never migrated, so a database of an older
// schema is read as it stands (a table it lacks reads as empty).
#pragma once

#include "dataserver/store/DrawStore.h"

#include <optional>
#include <string>

// Everything `path` holds, in one consistent snapshot; nothing (the reason in `problem`) when
// the file cannot be read, is damaged, or has a schema newer than this server's.
std::optional<CStoreContent> readSqliteDatabase(const std::string& path, std::string* problem);
