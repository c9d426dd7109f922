/*
 * Hands out one process-wide mutex as a lock the caller owns.
 */
#include "predict/LibraryRandom.h"

namespace {
std::mutex libraryRandomMutex;
}

std::unique_lock<std::mutex> lockLibraryRandom()
{
    return std::unique_lock<std::mutex>(libraryRandomMutex);
}
