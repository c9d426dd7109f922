#include "dataserver/store/DrawStore.h"

namespace {

thread_local StoreFailure lastFailure = StoreFailure::none;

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
