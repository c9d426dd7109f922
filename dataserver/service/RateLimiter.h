// How often one key (an installation's uid, a client address) may do something. One small
// interface so that servers sharing a database can share their counts too; CMemoryRateLimiter
// is the one for a single process.
#pragma once

#include <cstdint>
#include <string>

class CRateLimiter {
public:
    virtual ~CRateLimiter() = default;

    // Takes one from `key`'s allowance at `now` (seconds since 1970): 0 when it was taken, else
    // the whole seconds after which one will be there again (at least 1).
    virtual int Take(const std::string& key, std::int64_t now) = 0;
};
