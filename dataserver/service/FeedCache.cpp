/*
 * Keeps one rendered copy and decides when it must be checked or loaded anew. Get looks at the
 * entry and, if it is not fresh, goes through Refresh, which runs the loader only when the version
 * moved, cannot be read, or the caller saw newer changes. entryMutex covers short looks and swaps,
 * refreshMutex the slow calls; refreshMutex is taken first.
 */
#include "dataserver/service/FeedCache.h"

#include <chrono>

namespace {

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CFeedCache::CFeedCache(Loader loader, VersionReader version, std::int64_t checkEveryMs, Clock clock)
    : loader(std::move(loader)), version(std::move(version)), checkEveryMs(checkEveryMs),
      clock(clock ? std::move(clock) : Clock(steadyMs))
{
}

std::shared_ptr<const CSharedFeed> CFeedCache::Fresh(std::int64_t now, std::uint64_t changes, CEntry* copy)
{
    std::lock_guard<std::mutex> lock(entryMutex);
    // The change count only grows: an entry made after it reached `changes` holds them.
    if (entry.feed && entry.changes >= changes && now - entry.checkedAt < checkEveryMs)
        return entry.feed;
    // Lets the caller judge a stale entry after the lock is released.
    if (copy)
        *copy = entry;
    return nullptr;
}

std::shared_ptr<const CSharedFeed> CFeedCache::Get(std::uint64_t changes)
{
    CEntry seen;
    if (std::shared_ptr<const CSharedFeed> fresh = Fresh(clock(), changes, &seen))
        return fresh;
    std::unique_lock<std::mutex> refreshing(refreshMutex, std::defer_lock);
    if (seen.feed && seen.changes >= changes) {
        // Only the check is due: while another thread asks, the copy is at most one interval old.
        if (!refreshing.try_lock())
            return seen.feed;
    } else {
        refreshing.lock(); // this process changed the data: wait for a copy that holds it
    }
    return Refresh(changes);
}

std::shared_ptr<const CSharedFeed> CFeedCache::Refresh(std::uint64_t changes)
{
    // Taken before the version is asked, so the time spent asking counts towards the copy's age.
    const std::int64_t now = clock();
    CEntry seen;
    if (std::shared_ptr<const CSharedFeed> fresh = Fresh(now, changes, &seen))
        return fresh; // another thread refreshed it meanwhile
    if (seen.feed && seen.changes >= changes) {
        const std::optional<std::uint64_t> current = version();
        if (current && *current == seen.version) {
            std::lock_guard<std::mutex> lock(entryMutex);
            entry.checkedAt = now;
            entry.checking = false;
            return entry.feed;
        }
    }
    std::optional<CVersionedFeed> loaded = loader();
    if (!loaded)
        return nullptr;
    std::lock_guard<std::mutex> lock(entryMutex);
    // Carries the caller's `changes`, read before the load: a change made while loading counts as
    // newer and leads to another load.
    entry = {std::make_shared<const CSharedFeed>(std::move(loaded->feed)), loaded->version, changes, now, false};
    return entry.feed;
}

std::shared_ptr<const CSharedFeed> CFeedCache::Peek(std::uint64_t changes)
{
    const std::int64_t now = clock();
    std::lock_guard<std::mutex> lock(entryMutex);
    if (!entry.feed || entry.changes < changes)
        return nullptr;
    const std::int64_t age = now - entry.checkedAt;
    // With an interval of 250 ms, the first caller at age 300 gets null and later ones the copy;
    // from age 500 they all get null until a refresh.
    if (age < checkEveryMs || (entry.checking && age < 2 * checkEveryMs))
        return entry.feed;
    entry.checking = true;
    return nullptr;
}

std::shared_ptr<const CSharedFeed> CFeedCache::Held(std::int64_t* ageMs)
{
    const std::int64_t now = clock();
    std::lock_guard<std::mutex> lock(entryMutex);
    if (ageMs)
        *ageMs = entry.feed ? now - entry.checkedAt : 0;
    return entry.feed;
}
