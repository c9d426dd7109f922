// A monotonic clock that a test moves by hand, in place of the machine's while it lives.
#pragma once

#include "core/MachineClock.h"

#include <atomic>
#include <cstdint>

class CFakeMonotonicClock {
public:
    CFakeMonotonicClock() : previous(setMonotonicClock([] { return now().load(); })) { now() = 5000; }
    ~CFakeMonotonicClock() { setMonotonicClock(previous); }
    CFakeMonotonicClock(const CFakeMonotonicClock&) = delete;
    CFakeMonotonicClock& operator=(const CFakeMonotonicClock&) = delete;

    void Pass(std::int64_t milliseconds) { now() += milliseconds; }

private:
    static std::atomic<std::int64_t>& now()
    {
        static std::atomic<std::int64_t> milliseconds{0};
        return milliseconds;
    }
    MachineClock previous;
};
