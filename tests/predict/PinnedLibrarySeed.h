// Makes the network library's random initial weights repeatable for tests and benchmarks.
//
// The library reseeds the C random generator from /dev/urandom each time it creates a network,
// then draws its initial weights from it. While a CPinnedLibrarySeed lives, those reseeds use
// `first`, `first + 1`, ... in turn instead, so two runs of the same calls under pins with the
// same `first` train the same networks. It works by standing in for the C library's srand();
// link PinnedLibrarySeed.cpp into the executable. Pin from one thread at a time.
#pragma once

class CPinnedLibrarySeed {
public:
    explicit CPinnedLibrarySeed(unsigned int first);
    ~CPinnedLibrarySeed();
    CPinnedLibrarySeed(const CPinnedLibrarySeed&) = delete;
    CPinnedLibrarySeed& operator=(const CPinnedLibrarySeed&) = delete;

    // Reseeds made while this pin lived.
    static unsigned int ReseedCount();
};
