/*
 * Reuses one immutable feed copy while second and change count stay equal; loading under the lock
 * makes simultaneous callers share one read.
 */
#include "dataserver/FeedCache.h"

std::shared_ptr<const CSharedFeed> CFeedCache::Get(std::int64_t now, std::uint64_t changes)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (cached && cachedAt == now && cachedChanges == changes)
        return cached;
    std::optional<CSharedFeed> fresh = loader();
    if (!fresh)
        return nullptr;
    cached = std::make_shared<const CSharedFeed>(std::move(*fresh));
    cachedAt = now;
    cachedChanges = changes;
    return cached;
}
