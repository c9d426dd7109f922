// The rule for the issue number of the next draw. It knows only weekdays: pauses of the
// lottery are not considered, and a draw day counts as the day of the next draw at any hour.
#include "core/AppState.h"

#include <ctime>
#include <limits>

namespace {

bool toLocal(std::int64_t seconds, std::tm& out)
{
    if (seconds < 0)
        return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

// Seconds from a local weekday (0 = Sunday) to the next draw day; 0 on a draw day.
std::int64_t secondsToDrawDay(int weekday)
{
    switch (weekday) {
    case 1: // Monday
    case 3: // Wednesday
    case 6: // Saturday
        return 86400;
    case 5: // Friday
        return 172800;
    default: // Tuesday, Thursday, Sunday
        return 0;
    }
}

} // namespace

void computeNextDraw()
{
    std::tm now{};
    if (!toLocal(AppState.serverTime, now))
        return;

    const std::int64_t shift = secondsToDrawDay(now.tm_wday);
    if (shift != 0) {
        std::tm probe{};
        if (toLocal(AppState.serverTime + shift, probe) && probe.tm_year != now.tm_year) {
            AppState.nextDraw = (probe.tm_year + 1900) % 100 * 1000 + 1;
            return;
        }
    }

    // Without any draw there is no newest issue to count on from: keep what we have. The same
    // for an issue number at the very end of the range (only a broken feed carries one).
    if (AppState.draws.empty())
        return;
    const std::int32_t newest = AppState.draws.front()[record::drawIssue];
    if (newest == std::numeric_limits<std::int32_t>::max())
        return;
    AppState.nextDraw = newest + 1;
}
