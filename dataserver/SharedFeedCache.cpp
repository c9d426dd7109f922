/*
 * Keeps one built feed in memory and replaces it when the store's version changes. Get serves the
 * copy until `nextCheck`, then one caller runs Refresh under `refreshMutex`. `currentMutex` guards
 * just the pointer and is held briefly, inside `refreshMutex` where both are needed. A replaced
 * feed lives on until its last reader lets go.
 */
#include "dataserver/SharedFeedCache.h"

#include "dataserver/SampleHistory.h"

namespace {

std::int64_t ticksNow()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

CSharedFeedCache::CSharedFeedCache(CDrawStore& store, int drawLimit, std::string sampleNoticeUrl,
                                   std::chrono::milliseconds recheck)
    : store(store), drawLimit(drawLimit), sampleNoticeUrl(std::move(sampleNoticeUrl)), recheck(recheck)
{
}

std::shared_ptr<const CSharedFeed> CSharedFeedCache::Current()
{
    std::lock_guard<std::mutex> lock(currentMutex);
    return current;
}

std::shared_ptr<const CSharedFeed> CSharedFeedCache::Get()
{
    std::shared_ptr<const CSharedFeed> feed = Current();
    if (feed && ticksNow() < nextCheck.load())
        return feed;
    if (feed) {
        // Someone else is looking already: this request is served the copy it has.
        std::unique_lock<std::mutex> refreshing(refreshMutex, std::try_to_lock);
        if (!refreshing.owns_lock())
            return feed;
        Refresh();
    } else {
        // With no copy to serve, callers wait here. The second look at Current spares those who
        // waited a build that has just been done.
        std::lock_guard<std::mutex> refreshing(refreshMutex);
        if (!Current())
            Refresh();
    }
    feed = Current();
    return feed;
}

void CSharedFeedCache::Refresh()
{
    // Taken before the store is read, so the time spent reading and building counts towards the
    // recheck interval.
    const std::int64_t checkedAt = ticksNow();
    const std::shared_ptr<const CSharedFeed> old = Current();
    if (old) {
        const std::optional<std::int64_t> version = store.SharedVersion();
        if (!version)
            return; // served on; looked at again by the next request
        if (*version == old->version) {
            nextCheck = checkedAt + recheck.count();
            return;
        }
    }
    std::optional<CFeedSnapshot> snapshot = store.ReadSharedFeed(drawLimit);
    if (!snapshot)
        return;
    auto built = std::make_shared<CSharedFeed>();
    // The snapshot's own version, not the one read above: the store may have changed between the
    // two reads.
    built->version = snapshot->version;
    std::vector<CNotice> extra;
    if (snapshot->sample)
        extra.push_back(sampleNotice(sampleNoticeUrl));
    built->parts = writeSharedFeedParts(*snapshot, extra);
    {
        // Locked only for the swap, so readers are not held up while the feed is built.
        std::lock_guard<std::mutex> lock(currentMutex);
        current = std::move(built);
    }
    nextCheck = checkedAt + recheck.count();
}
