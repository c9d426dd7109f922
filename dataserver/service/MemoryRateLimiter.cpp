/*
 * Keeps a token bucket per key, refilled lazily from the time elapsed when Take is called. Take
 * returns 0 when it took a token, else the whole seconds to wait.
 */
#include "dataserver/service/MemoryRateLimiter.h"

#include <algorithm>
#include <cmath>

CMemoryRateLimiter::CMemoryRateLimiter(int perMinute) : perMinute(perMinute > 0 ? perMinute : 1) {}

int CMemoryRateLimiter::Take(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    Forget(now);
    auto [found, added] = buckets.try_emplace(key, CBucket{perMinute, now});
    CBucket& bucket = found->second;
    const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now - bucket.at));
    bucket.tokens = std::min(perMinute, bucket.tokens + elapsed * perMinute / 60.0);
    // A clock that steps back must not move `at` back, or the same seconds would be credited
    // twice.
    bucket.at = std::max(bucket.at, now);
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    // With 30 a minute and 0.25 tokens left: 0.75 * 60 / 30 = 1.5, rounded up to 2.
    const double wait = (1.0 - bucket.tokens) * 60.0 / perMinute;
    return std::max(1, static_cast<int>(std::ceil(wait)));
}

// A bucket untouched for over a minute is full again: forgetting it changes nothing.
void CMemoryRateLimiter::Forget(std::int64_t now)
{
    if (now - lastSweep < 60)
        return;
    lastSweep = now;
    for (auto at = buckets.begin(); at != buckets.end();)
        at = now - at->second.at > 60 ? buckets.erase(at) : std::next(at);
}
