/*
 * Limits log lines to one per kind and interval, under one mutex for all kinds. A held event is
 * only counted, and the next admitted line of its kind reports that count and resets it.
 */
#include "dataserver/store/LogThrottle.h"

#include <chrono>
#include <cstdio>

CLogThrottle::CLogThrottle(std::int64_t intervalMs) : intervalMs(intervalMs) {}

bool CLogThrottle::Admit(const std::string& kind, std::int64_t nowMs, long* leftOut)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (kinds.size() > maxKinds) // kinds that hold nothing back are forgotten without loss
        std::erase_if(kinds, [&](const auto& entry) {
            return entry.second.held == 0 && nowMs - entry.second.lastMs >= intervalMs;
        });
    CKind& k = kinds[kind];
    // `seen` lets the first event of a kind through whatever the clock reads. At an interval of
    // 1000, events at 0, 200, 900 and 1000 give a line at 0 and one at 1000 with 2 left out.
    if (k.seen && nowMs - k.lastMs < intervalMs) {
        ++k.held;
        return false;
    }
    if (leftOut)
        *leftOut = k.held;
    k = {nowMs, 0, true};
    return true;
}

std::string withLeftOut(const std::string& line, long leftOut)
{
    return leftOut > 0 ? line + " (and " + std::to_string(leftOut) + " more like it)" : line;
}

bool CLogThrottle::AdmitNow(const std::string& kind, long* leftOut)
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    return Admit(kind, now, leftOut);
}

void logThrottled(const std::string& kind, const std::string& line)
{
    // Created once, at the first call, and shared by all threads.
    static CLogThrottle throttle;
    long leftOut = 0;
    if (throttle.AdmitNow(kind, &leftOut))
        std::fprintf(stderr, "quorvel-dataserver: %s\n", withLeftOut(line, leftOut).c_str());
}
