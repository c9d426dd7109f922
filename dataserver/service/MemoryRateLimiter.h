// A rate limiter in this process's memory: each key has a bucket of `perMinute` tokens that
// refills evenly over a minute, so a burst of `perMinute` is allowed and then one every
// 60/perMinute seconds. Keys whose bucket has been full for a while are forgotten, so memory
// stays bounded by the keys active in the last few minutes. Safe to use from many threads.
#pragma once

#include "dataserver/service/RateLimiter.h"

#include <mutex>
#include <unordered_map>

class CMemoryRateLimiter : public CRateLimiter {
public:
    explicit CMemoryRateLimiter(int perMinute);

    int Take(const std::string& key, std::int64_t now) override;

private:
    struct CBucket {
        double tokens = 0;
        std::int64_t at = 0; // when `tokens` was counted
    };
    void Forget(std::int64_t now);

    const double perMinute;
    std::mutex mutex;
    std::unordered_map<std::string, CBucket> buckets;
    std::int64_t lastSweep = 0;
};
