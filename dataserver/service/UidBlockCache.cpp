/*
 * Keeps rendered blocks by uid, in a list ordered by last use and a map from uid to list position.
 * Put adds an unconfirmed entry, Confirm records what the database said about it, and Recent
 * serves it only after that; Find goes by version alone. The list, the map and the byte total
 * change together under one mutex, which Remove and MakeRoom expect to be held already.
 */
#include "dataserver/service/UidBlockCache.h"

CUidBlockCache::CUidBlockCache(std::size_t maxBytes) : maxBytes(maxBytes) {}

// The map entry goes before the list node, since its key is read from that node.
void CUidBlockCache::Remove(Order::iterator entry)
{
    bytes -= entry->cost;
    byUid.erase(entry->uid);
    order.erase(entry);
}

void CUidBlockCache::MakeRoom(std::size_t cost)
{
    while (!order.empty() && bytes + cost > maxBytes)
        Remove(std::prev(order.end()));
}

std::shared_ptr<const std::string> CUidBlockCache::Find(std::int32_t uid, std::uint64_t version)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = byUid.find(uid);
    if (found == byUid.end())
        return nullptr;
    const Order::iterator entry = found->second;
    if (entry->version != version) {
        // Versions only grow: the one asked for is the store's now, and the entry is older.
        if (entry->version < version)
            Remove(entry);
        return nullptr;
    }
    // Splicing moves the node without copying it, so the iterator kept in byUid stays valid.
    order.splice(order.begin(), order, entry);
    return entry->block;
}

void CUidBlockCache::Put(std::int32_t uid, std::uint64_t version, std::shared_ptr<const std::string> block)
{
    if (!block)
        return;
    const std::size_t cost = block->size() + entryOverhead;
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = byUid.find(uid); found != byUid.end()) {
        if (found->second->version >= version)
            return; // the same or a newer read came first
        Remove(found->second);
    }
    if (cost > maxBytes)
        return;
    MakeRoom(cost);
    order.push_front({uid, version, std::move(block), cost, std::nullopt, 0, false, false});
    byUid.emplace(uid, order.begin());
    bytes += cost;
}

void CUidBlockCache::Confirm(std::int32_t uid, std::uint64_t version, const CCheck& check)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = byUid.find(uid);
    // The generation counts the drops of all uids, so a Drop of another uid during the read also
    // discards this check; the entry then stays as it was.
    if (found == byUid.end() || found->second->version != version || check.generation != generation)
        return;
    CEntry& entry = *found->second;
    const std::size_t hashBytes = check.bound ? check.bound->size() : 0;
    const std::size_t cost = entry.block->size() + entryOverhead + hashBytes;
    if (cost > maxBytes) {
        Remove(found->second);
        return;
    }
    if (cost > entry.cost) {
        // Room for the hash, without letting this entry itself go.
        order.splice(order.begin(), order, found->second);
        bytes -= entry.cost;
        // With this entry at the front and its cost off the total, MakeRoom takes the others
        // first, and since cost fits maxBytes it stops before reaching this one.
        entry.cost = 0;
        MakeRoom(cost);
        bytes += cost;
    } else {
        bytes -= entry.cost - cost;
    }
    entry.cost = cost;
    entry.bound = check.bound;
    if (!entry.confirmed || check.atMs > entry.confirmedAtMs)
        entry.confirmedAtMs = check.atMs;
    entry.confirmed = true;
    entry.checking = false;
}

std::optional<CUidBlockCache::CHeld> CUidBlockCache::Recent(std::int32_t uid, std::int64_t nowMs,
                                                            std::int64_t maxAgeMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = byUid.find(uid);
    if (found == byUid.end())
        return std::nullopt;
    CEntry& entry = *found->second;
    if (!entry.confirmed || !entry.bound)
        return std::nullopt;
    const std::int64_t age = nowMs - entry.confirmedAtMs;
    if (age >= maxAgeMs) {
        // With maxAgeMs 1000, the first caller at age 1000 or more is sent to the database and
        // later ones are served up to 1999; from 2000 every caller is sent, in case the first
        // never confirmed.
        if (!entry.checking || age >= 2 * maxAgeMs) {
            entry.checking = true;
            return std::nullopt;
        }
    }
    order.splice(order.begin(), order, found->second);
    return CHeld{entry.block, *entry.bound};
}

void CUidBlockCache::Drop(std::int32_t uid)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Moved even when nothing is held for the uid, so that a read already under way cannot confirm
    // an entry put in later.
    ++generation;
    if (const auto found = byUid.find(uid); found != byUid.end())
        Remove(found->second);
}

std::uint64_t CUidBlockCache::Generation() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return generation;
}

std::size_t CUidBlockCache::Bytes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return bytes;
}

std::size_t CUidBlockCache::Entries() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return byUid.size();
}
