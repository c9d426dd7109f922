/*
 * Holds what the stores share: the owner check for a uid, and two per-thread values, the last
 * failure and the current deadline. CStoreDeadline objects nest on one thread, each saving the
 * deadline it found and putting it back when destroyed.
 */
#include "dataserver/store/DrawStore.h"

#include <algorithm>

namespace {

thread_local StoreFailure lastFailure = StoreFailure::none;
thread_local std::optional<CStoreDeadline::Clock::time_point> deadline;

// Whether two texts are equal, taking as long whatever they hold: a hash compared byte by byte
// would tell a stranger how much of it matched.
bool sameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

OwnerVerdict ownerVerdict(const std::optional<std::string>& bound, const std::string& given)
{
    if (!bound)
        return OwnerVerdict::unbound;
    // An empty hash never makes an owner, even if the bound text were empty too.
    return !given.empty() && sameText(*bound, given) ? OwnerVerdict::owner : OwnerVerdict::stranger;
}

StoreFailure lastStoreFailure()
{
    return lastFailure;
}

void noteStoreFailure(StoreFailure failure)
{
    lastFailure = failure;
}

CStoreDeadline::CStoreDeadline(Clock::time_point by) : previous(deadline)
{
    // An inner deadline can only shorten the outer one, never extend it.
    deadline = previous ? std::min(*previous, by) : by;
}

CStoreDeadline::~CStoreDeadline()
{
    deadline = previous;
}

std::optional<CStoreDeadline::Clock::time_point> CStoreDeadline::Current()
{
    return deadline;
}

int CStoreDeadline::BoundedMs(int ms)
{
    if (!deadline)
        return ms;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    // With 300 ms left, a wait of 1000 becomes 300 and one of 100 stays 100. `ms` must not be
    // negative.
    return static_cast<int>(std::clamp<long long>(left, 0, ms));
}
