// Fetches one answer of the results source over HTTP(S) with libcurl, within time and size
// limits, so that a slow, huge or hostile source cannot stall or swamp the server.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

struct CFetchLimits {
    long connectMs = 10000;                 // name resolution and connection
    long totalMs = 60000;                   // the whole exchange
    std::size_t maxBytes = 8 * 1024 * 1024; // the body; a larger one is refused
};

struct CFetchResult {
    bool ok = false;   // a 2xx answer arrived whole within the limits
    long status = 0;   // the HTTP status, 0 when none arrived
    std::string body;  // empty unless ok
    std::string error; // why not ok, for the operator
};

// A GET of `url` (http or https only, also for redirects; certificates are verified). Setting
// `cancel` makes a running fetch end soon with an error.
CFetchResult fetchSource(const std::string& url, const CFetchLimits& limits,
                         const std::atomic<bool>* cancel = nullptr);
