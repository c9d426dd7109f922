// How current the stored draws are: a draw whose result is not stored some hours after its draw
// time makes the data overdue. Shown on the status page and by `status`; `status --check` exits
// non-zero on it, for monitoring.
#pragma once

#include "core/DrawFreshness.h"
#include "dataserver/store/DrawStore.h"

#include <cstdint>
#include <string>

// Results are normally published within the hour; after this long a missing one is overdue (the
// program's freshness notice uses the same).
inline constexpr std::int64_t overdueAfterSeconds = resultGraceSeconds;

struct CFreshness {
    bool real = false;         // real results are stored (not none, not the sample history)
    bool overdue = false;      // also true without real results
    std::int32_t dueDay = 0;   // the newest draw day whose result should be in by now
    std::int64_t dueSince = 0; // when it became overdue (its draw time plus the grace time)
};

CFreshness freshnessOf(const CStoreStatus& status, std::int64_t now);

// "2026-08-20 21:35:00 +0800" for a time, in Beijing time as the draws are; "never" for 0.
std::string beijingTimeText(std::int64_t time);

// "2026-08-20" for yyyymmdd.
std::string dayText(std::int32_t day);
