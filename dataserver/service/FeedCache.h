// The part of the feed that every uid shares (pool, draws, notices), rendered once per change of
// the data and served from memory in between. Whether it changed is asked of the database at
// most once per check interval (one tiny read of the store's shared version, which every writer
// moves, in any process or instance), and this process's own changes are seen at once through
// the store's change count. An idle server reads and renders nothing.
// Safe to use from many threads; while one thread asks the database, the others keep serving the
// copy they have, unless this process changed the data since it was made.
#pragma once

#include "dataserver/service/FeedDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CFeedCache {
public:
    struct CVersionedFeed {
        CSharedFeed feed;
        std::uint64_t version = 0; // the store's shared version the feed was read at
    };
    using Loader = std::function<std::optional<CVersionedFeed>()>;
    using VersionReader = std::function<std::optional<std::uint64_t>()>;
    using Clock = std::function<std::int64_t()>; // milliseconds, never going back

    static constexpr std::int64_t defaultCheckMs = 250;

    // `clock` defaults to the steady clock.
    CFeedCache(Loader loader, VersionReader version, std::int64_t checkEveryMs = defaultCheckMs,
               Clock clock = nullptr);

    // The shared part, given the store's change count as read before the call; null when it
    // cannot be read.
    std::shared_ptr<const CSharedFeed> Get(std::uint64_t changes);

    // The shared part when it may be served without asking the database (found current less
    // than the check interval ago, and no change of this process since); else null. Never waits.
    // Once the check is due, the first caller gets null (it goes on to Get, which checks) while
    // the others are still given the copy, up to twice the interval: many feeds under way make
    // one check, not one each.
    std::shared_ptr<const CSharedFeed> Peek(std::uint64_t changes);

    // The copy held now, however old, without asking the database (for when it does not
    // answer); `ageMs` gets how long ago it was last found current. Null before the first load.
    std::shared_ptr<const CSharedFeed> Held(std::int64_t* ageMs);

private:
    struct CEntry {
        std::shared_ptr<const CSharedFeed> feed;
        std::uint64_t version = 0;
        std::uint64_t changes = 0;
        std::int64_t checkedAt = 0;
        bool checking = false; // a caller of Peek was sent to check
    };
    // The entry when it may be served at `now` to a caller that saw `changes`.
    std::shared_ptr<const CSharedFeed> Fresh(std::int64_t now, std::uint64_t changes, CEntry* copy);
    std::shared_ptr<const CSharedFeed> Refresh(std::uint64_t changes);

    Loader loader;
    VersionReader version;
    std::int64_t checkEveryMs;
    Clock clock;
    std::mutex entryMutex; // guards entry; held only to look or swap
    CEntry entry;
    std::mutex refreshMutex; // one thread asks the database at a time
};
