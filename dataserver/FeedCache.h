// The part of the feed that every uid shares (pool, draws, notices), read and rendered at most
// once per second of the server's clock, and again as soon as this process changes it. A flood
// of feed requests then costs one read of the draws per second instead of one per request; a
// change made by another process (an import from the command line) shows within a second.
// Safe to use from many threads.
#pragma once

#include "dataserver/FeedDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CFeedCache {
public:
    using Loader = std::function<std::optional<CSharedFeed>()>;

    explicit CFeedCache(Loader loader) : loader(std::move(loader)) {}

    // The shared part as of `now` (seconds) and the store's change count; null when it cannot
    // be read.
    std::shared_ptr<const CSharedFeed> Get(std::int64_t now, std::uint64_t changes);

private:
    Loader loader;
    std::mutex mutex;
    std::shared_ptr<const CSharedFeed> cached;
    std::int64_t cachedAt = 0;
    std::uint64_t cachedChanges = 0;
};
