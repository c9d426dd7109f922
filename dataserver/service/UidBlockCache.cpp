#include "dataserver/service/UidBlockCache.h"

CUidBlockCache::CUidBlockCache(std::size_t maxBytes) : maxBytes(maxBytes) {}

void CUidBlockCache::Remove(Order::iterator entry)
{
    bytes -= entry->cost;
    byUid.erase(entry->uid);
    order.erase(entry);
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
        if (found->second->version > version)
            return; // a newer read came first
        Remove(found->second);
    }
    if (cost > maxBytes)
        return;
    while (bytes + cost > maxBytes)
        Remove(std::prev(order.end()));
    order.push_front({uid, version, std::move(block), cost});
    byUid.emplace(uid, order.begin());
    bytes += cost;
}

void CUidBlockCache::Drop(std::int32_t uid)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = byUid.find(uid); found != byUid.end())
        Remove(found->second);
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
