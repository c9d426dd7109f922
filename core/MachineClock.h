// The machine's own clock, for when the server gave none. A seam: tests set another.
#pragma once

#include <cstdint>

using MachineClock = std::int64_t (*)();

// Seconds since 1970-01-01 00:00 UTC by the current clock (the system's unless a test set one).
std::int64_t machineTime();

// Replaces the clock and returns the previous one; null restores the system's.
MachineClock setMachineClock(MachineClock clock);
