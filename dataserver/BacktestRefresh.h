// Keeps the published backtest as current as the draws (`serve --sync`): after a sync that
// added or corrected draws, a published report that ends before the newest draw is run again
// up to it by quorvel-backtest over the store, with the report's seed and first target, and the
// result is published in its place. The tool's ticket cache lives in a folder beside the store,
// so after one new draw only its five passes are computed. The tool reads SQLite stores only.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <atomic>
#include <string>

struct CBacktestRefresh {
    std::string tool;        // quorvel-backtest
    std::string database;    // the SQLite store file
    std::string cacheFolder; // the tool's $XDG_CACHE_HOME; its reports are written there too
    int threads = 2;         // the run is niced as well: serving comes first
};

// quorvel-backtest beside this program, and the cache folder beside `database`; the tool is
// empty when it is not installed there.
CBacktestRefresh backtestRefreshFor(const std::string& database);

// Runs the refresh; what happened, as one log line (empty when there was nothing to do: no
// report published, or it ends at the newest draw). A raised `cancel` stops a running tool,
// which then publishes nothing.
std::string refreshBacktest(CDrawStore& store, const CBacktestRefresh& refresh,
                            const std::atomic<bool>* cancel = nullptr);
