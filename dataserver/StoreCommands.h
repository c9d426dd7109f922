// The operator's commands that keep the data current: import, add-draw, set-pool, add-notice,
// remove-notice, list-notices, status, publish-backtest.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <ostream>
#include <string>
#include <vector>

// Whether `command` is one of them.
bool isStoreCommand(const std::string& command);

// Runs one; results go to `out`, problems to `err`. The exit status: 0 done, 1 failed or
// refused (also `status --check` when the data is overdue), 2 bad arguments, 3 an import that
// stored its valid rows but rejected others. `now` (seconds since 1970) is the clock's time.
int runStoreCommand(CDrawStore& store, const std::string& command, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err, std::int64_t now);
int runStoreCommand(CDrawStore& store, const std::string& command, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err);

// A notice link the program may open: http or https, then a host without a user part before it;
// printable ASCII without backslashes, at most 1000 characters.
bool isAcceptableNoticeUrl(const std::string& url);
