// Each installation's part of the feed (its predictions, rendered) held in memory beside the
// shared part, so that a feed asked again is answered without reading or rendering them. An
// entry is good for one version of the uid's predictions (CDrawStore::UidState): a newer version,
// from this process or any other on the same database, makes it go. The entries held cost at most
// a fixed number of bytes together; past it the least recently used go first.
//
// An entry of a bound uid also keeps the hash of the secret it is bound to and when its version
// and owner were last read from the database; while that is recent the feed is answered from
// memory alone (Recent). Only bound uids are: a binding can only be lifted by the operator, after
// which the uid is open to all, so an owner held a moment too long never shows a block to one who
// may not see it; an unbound uid may be bound at any moment, through any instance, and is asked
// of the database every time.
// Safe to use from many threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class CUidBlockCache {
public:
    static constexpr std::size_t defaultMegabytes = 64;
    // What an entry costs beyond its block and secret hash: the list node, the map's node and bucket.
    static constexpr std::size_t entryOverhead = 96;

    // A read of a uid's version and owner: the hash bound (if any), when the read began
    // (milliseconds of a clock that never goes back) and Generation() before it.
    struct CCheck {
        std::optional<std::string> bound;
        std::int64_t atMs = 0;
        std::uint64_t generation = 0;
    };
    struct CHeld {
        std::shared_ptr<const std::string> block;
        std::string bound; // the hash of the secret the uid is bound to
    };

    explicit CUidBlockCache(std::size_t maxBytes);

    // The block held for `uid` at `version`, or null; one held for an older version goes.
    std::shared_ptr<const std::string> Find(std::int32_t uid, std::uint64_t version);
    // Holds `block` as `uid`'s at `version`, unless a newer version is held already; a block that
    // alone costs more than the bound is not held.
    void Put(std::int32_t uid, std::uint64_t version, std::shared_ptr<const std::string> block);
    // The database said `version` and `check.bound` for `uid` as of `check.atMs`: the entry of that
    // version is current as of then, unless a Drop came after the read began.
    void Confirm(std::int32_t uid, std::uint64_t version, const CCheck& check);
    // The block and bound secret of a bound uid whose entry was confirmed less than `maxAgeMs`
    // before `nowMs`; nothing otherwise. Once that age is reached, the first caller gets nothing
    // (it reads the database and confirms the entry) while the others are still served the entry
    // meanwhile, up to twice that age: many requests for one uid make one read, not one each.
    std::optional<CHeld> Recent(std::int32_t uid, std::int64_t nowMs, std::int64_t maxAgeMs);
    // Lets the uid's entry go (this process changed its predictions or owner).
    void Drop(std::int32_t uid);
    std::uint64_t Generation() const; // moved by every Drop

    std::size_t Bytes() const;   // what the entries held cost together
    std::size_t Entries() const; // how many are held
    std::size_t MaxBytes() const { return maxBytes; }

private:
    struct CEntry {
        std::int32_t uid = 0;
        std::uint64_t version = 0;
        std::shared_ptr<const std::string> block;
        std::size_t cost = 0;
        std::optional<std::string> bound;
        std::int64_t confirmedAtMs = 0;
        bool confirmed = false;
        bool checking = false; // a caller of Recent was sent to the database for it
    };
    using Order = std::list<CEntry>; // the most recently used first
    void Remove(Order::iterator entry);
    void MakeRoom(std::size_t cost);

    const std::size_t maxBytes;
    mutable std::mutex mutex;
    Order order;
    std::unordered_map<std::int32_t, Order::iterator> byUid;
    std::size_t bytes = 0;
    std::uint64_t generation = 0;
};
