// The machine's own clocks: the calendar clock, for when the server gave none, and a monotonic
// one that the program's clock counts on with. Seams: tests set others.
#pragma once

#include <cstdint>

using MachineClock = std::int64_t (*)();

// Seconds since 1970-01-01 00:00 UTC by the current clock (the system's unless a test set one).
std::int64_t machineTime();

// Replaces the clock and returns the previous one; null restores the system's.
MachineClock setMachineClock(MachineClock clock);

// Milliseconds from a fixed point in the past by a clock that never goes back and is not set by
// anyone: the system's boot-time clock, which also counts while the process is stopped and while
// the machine sleeps (unless a test set another).
std::int64_t monotonicMilliseconds();

// Replaces the monotonic clock and returns the previous one; null restores the system's.
MachineClock setMonotonicClock(MachineClock clock);
