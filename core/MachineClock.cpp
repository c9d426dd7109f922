#include "core/MachineClock.h"

#include <atomic>
#include <ctime>

namespace {

std::int64_t systemTime()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t systemMonotonic()
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::atomic<MachineClock> currentClock{&systemTime};
std::atomic<MachineClock> currentMonotonic{&systemMonotonic};

} // namespace

std::int64_t machineTime()
{
    return currentClock.load()();
}

MachineClock setMachineClock(MachineClock clock)
{
    return currentClock.exchange(clock != nullptr ? clock : &systemTime);
}

std::int64_t monotonicMilliseconds()
{
    return currentMonotonic.load()();
}

MachineClock setMonotonicClock(MachineClock clock)
{
    return currentMonotonic.exchange(clock != nullptr ? clock : &systemMonotonic);
}
