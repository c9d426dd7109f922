/*
 * One atomic function pointer holds the clock in use, so it can be swapped while other threads
 * read the time.
 */
#include "core/MachineClock.h"

#include <atomic>
#include <ctime>

namespace {

std::int64_t systemTime()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::atomic<MachineClock> currentClock{&systemTime};

} // namespace

std::int64_t machineTime()
{
    return currentClock.load()();
}

MachineClock setMachineClock(MachineClock clock)
{
    return currentClock.exchange(clock != nullptr ? clock : &systemTime);
}
