// The part of the feed that is the same for every user (pool, draws, jackpot results, notices),
// built once per change of the data and served from memory. The store's shared version says when
// it changed: it is looked at again at most every `recheck` (so a change made by another server
// instance or by an operator command in another process is served within that time), and at
// once after Invalidate (a change made through this instance).
#pragma once

#include "dataserver/DrawStore.h"
#include "dataserver/FeedDocument.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct CSharedFeed {
    std::int64_t version = 0;
    CSharedFeedParts parts;
};

class CSharedFeedCache {
public:
    // `sampleNoticeUrl` is where the notice of a sample history links to.
    CSharedFeedCache(CDrawStore& store, int drawLimit, std::string sampleNoticeUrl,
                     std::chrono::milliseconds recheck = std::chrono::milliseconds(500));

    // The current shared part; nothing when the store cannot be read and none was built yet
    // (a built one is served on while the store is unavailable).
    std::shared_ptr<const CSharedFeed> Get();

    // The next Get looks at the store's version first.
    void Invalidate() { nextCheck = 0; }

private:
    std::shared_ptr<const CSharedFeed> Current();
    void Refresh();

    CDrawStore& store;
    const int drawLimit;
    const std::string sampleNoticeUrl;
    const std::chrono::steady_clock::duration recheck;
    std::mutex currentMutex;
    std::shared_ptr<const CSharedFeed> current;
    std::mutex refreshMutex;                // one thread looks at the store; the others serve the copy
    std::atomic<std::int64_t> nextCheck{0}; // steady clock ticks
};
