// Each installation's part of the feed (its predictions, rendered) held in memory beside the
// shared part, so that a feed asked again is answered without reading or rendering them. An
// entry is good for one version of the uid's predictions (CDrawStore::UidState): a newer version,
// from this process or any other on the same database, makes it go. The entries held cost at most
// a fixed number of bytes together; past it the least recently used go first.
// Safe to use from many threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class CUidBlockCache {
public:
    static constexpr std::size_t defaultMegabytes = 64;
    // What an entry costs beyond its block: the list node, the map's node and bucket.
    static constexpr std::size_t entryOverhead = 96;

    explicit CUidBlockCache(std::size_t maxBytes);

    // The block held for `uid` at `version`, or null; one held for an older version goes.
    std::shared_ptr<const std::string> Find(std::int32_t uid, std::uint64_t version);
    // Holds `block` as `uid`'s at `version`, unless a newer version is held already; a block that
    // alone costs more than the bound is not held.
    void Put(std::int32_t uid, std::uint64_t version, std::shared_ptr<const std::string> block);
    void Drop(std::int32_t uid);

    std::size_t Bytes() const;   // what the entries held cost together
    std::size_t Entries() const; // how many are held
    std::size_t MaxBytes() const { return maxBytes; }

private:
    struct CEntry {
        std::int32_t uid = 0;
        std::uint64_t version = 0;
        std::shared_ptr<const std::string> block;
        std::size_t cost = 0;
    };
    using Order = std::list<CEntry>; // the most recently used first
    void Remove(Order::iterator entry);

    const std::size_t maxBytes;
    mutable std::mutex mutex;
    Order order;
    std::unordered_map<std::int32_t, Order::iterator> byUid;
    std::size_t bytes = 0;
};
