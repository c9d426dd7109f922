// One sync: fetches the newest published results from the operator's source, page by page, and
// merges them into the store with the importers' ranks (a published result with prize data
// ranks with the prize-data file; one without keeps the jackpot unknown).
//
// Paging: each request asks for `count` draws of page 1, 2, ... The URL's placeholders {page},
// {count} and {since} are filled in where the URL has them; otherwise pageNo, pageSize and, when
// backfilling, issueStart are added to its query. Pages are fetched until one is short, one
// brings nothing older than the pages before, or one reaches the draws already stored (or,
// backfilling, the `since` issue; into a store without real results, 100 draws).
#pragma once

#include "dataserver/store/DrawStore.h"
#include "dataserver/sync/SourceFetch.h"
#include "dataserver/sync/SyncGuard.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CSyncRequest {
    std::string source;                // http or https
    int count = 30;                    // draws per request
    std::optional<std::int32_t> since; // backfill down to this issue, yyyynnn
};

struct CSyncOptions {
    CFetchLimits limits;
    std::chrono::milliseconds pagePause{500}; // between two requests, to spare the source
    int maxPages = 400;
    const std::atomic<bool>* cancel = nullptr; // ends the sync early when set
};

struct CSyncReport {
    bool busy = false; // another sync was running: nothing was tried
    int pages = 0;     // pages fetched and read
    int read = 0;      // draws taken from them
    int added = 0;
    int updated = 0;
    int unchanged = 0;
    int kept = 0;                      // a better source was already stored
    std::vector<std::string> refused;  // "page 1, draw 3: 2024079: red number outside 1..33"
    std::vector<std::string> warnings; // taken with a doubt
    std::string error;                 // why the sync ended without its last page
    std::int32_t newestIssue = 0;      // stored afterwards, feed numbering
    std::int32_t newestDay = 0;
};

// Runs one sync at `now` unless another holds `guard`, and notes the attempt in the store.
CSyncReport syncResults(CDrawStore& store, CSyncGuard& guard, const CSyncRequest& request,
                        const CSyncOptions& options, std::int64_t now);

// The URL of one page.
std::string pageUrl(const CSyncRequest& request, int page);

// A sync succeeded when every page it fetched was a results notice and was stored.
inline bool succeeded(const CSyncReport& report)
{
    return !report.busy && report.error.empty();
}

// The result in one line: "sync: 1 page, 30 draws read: 1 added, ..." or "sync failed: ...".
std::string syncSummary(const CSyncReport& report);

// The source URL without its query, which may carry a key, for logs.
std::string sourceForLog(const std::string& url);
