// `quorvel-dataserver --database postgresql://... migrate FILE`: copies a SQLite database of
// this server into PostgreSQL in one transaction; a second run of the same copy changes nothing.
// The file itself is only read: a database of an older schema is copied as it stands.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <ostream>
#include <string>
#include <vector>

// The exit status: 0 copied, 1 refused or failed (nothing copied), 2 bad arguments.
int migrateCommand(CDrawStore& target, const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err);
