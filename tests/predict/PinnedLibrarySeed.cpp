#include "PinnedLibrarySeed.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

namespace {
std::atomic<bool> pinned{false};
std::atomic<unsigned int> nextSeed{0};
std::atomic<unsigned int> reseeds{0};
} // namespace

// Found before the C library's own srand() by every caller in the process, the network library
// included.
extern "C" void srand(unsigned int seed) noexcept
{
    using Srand = void (*)(unsigned int);
    static const Srand real = reinterpret_cast<Srand>(dlsym(RTLD_NEXT, "srand"));
    if (pinned.load()) {
        seed = nextSeed.fetch_add(1);
        reseeds.fetch_add(1);
    }
    real(seed);
}

CPinnedLibrarySeed::CPinnedLibrarySeed(unsigned int first)
{
    nextSeed.store(first);
    reseeds.store(0);
    pinned.store(true);
}

CPinnedLibrarySeed::~CPinnedLibrarySeed()
{
    pinned.store(false);
}

unsigned int CPinnedLibrarySeed::ReseedCount()
{
    return reseeds.load();
}
