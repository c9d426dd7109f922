// `quorvel-dataserver sync [--source URL] [--count N] [--since ISSUE]`: one sync from the
// command line. A source given is stored for later syncs and for `serve --sync`.
#pragma once

#include "dataserver/store/DrawStore.h"
#include "dataserver/sync/ResultsSync.h"
#include "dataserver/sync/SyncGuard.h"

#include <ostream>
#include <string>
#include <vector>

// The exit status: 0 done, 1 failed (the answer refused whole, no answer, a database error),
// 2 bad arguments or no source, 3 stored but refused some draws.
int runSyncCommand(CDrawStore& store, CSyncGuard& guard, const std::vector<std::string>& arguments,
                   std::ostream& out, std::ostream& err, const CSyncOptions& options = {});

// `serve`'s own arguments: --sync (follow the results source), --sample (serve the generated
// sample history, for demonstrations and tests); false (with the reason) for anything else.
struct CServeArguments {
    bool sync = false;
    bool sample = false;
};
bool parseServeArguments(const std::vector<std::string>& arguments, CServeArguments& serve, std::string& problem);
