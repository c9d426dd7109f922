/*
 * Keeps the counts of open connections under one mutex. Check only reads them; Opened and Closed
 * change them, so each admitted connection must be reported to both with the same address. Check
 * and Opened lock separately, so connections admitted in between are not seen.
 */
#include "dataserver/service/ConnectionBudget.h"

CConnectionBudget::CConnectionBudget(int total, int perAddress, bool limitLoopback)
    : total(total), perAddress(perAddress), limitLoopback(limitLoopback)
{
}

CConnectionBudget::Verdict CConnectionBudget::Check(const std::string& address, bool loopback) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The total comes first, so a full server answers `full` even to an address at its own limit.
    if (total > 0 && open >= total)
        return Verdict::full;
    if (perAddress > 0 && (!loopback || limitLoopback)) {
        const auto found = byAddress.find(address);
        if (found != byAddress.end() && found->second >= perAddress)
            return Verdict::addressFull;
    }
    return Verdict::admit;
}

void CConnectionBudget::Opened(const std::string& address)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++open;
    ++byAddress[address];
}

void CConnectionBudget::Closed(const std::string& address)
{
    std::lock_guard<std::mutex> lock(mutex);
    --open;
    const auto found = byAddress.find(address);
    // Dropping an entry at zero keeps the map from growing with every address ever seen.
    if (found != byAddress.end() && --found->second <= 0)
        byAddress.erase(found);
}

int CConnectionBudget::Open() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return open;
}

int CConnectionBudget::OpenFrom(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = byAddress.find(address);
    return found == byAddress.end() ? 0 : found->second;
}
