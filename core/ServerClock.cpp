// The program's clock: the server's time when the feed was read, carried on by the monotonic
// clock. Counting timer ticks instead would lose every second the process spent stopped or too
// busy to take its timer, and the countdown and the next draw would lag behind for good.
#include "core/AppState.h"
#include "core/DrawCalendar.h"
#include "core/MachineClock.h"

#include <algorithm>
#include <limits>

namespace {

// Where the clock was set: its time, the monotonic clock then, and the time the last tick showed
// (a different `serverTime` means someone set it by hand since). User-interface thread only.
struct CClockAnchor {
    std::int64_t time = 0;
    std::int64_t monotonic = 0;
    std::int64_t shown = 0;
    bool set = false;
};

CClockAnchor anchor;

// So many draws pass in about thirteen years; a clock that jumps further moves on no further.
constexpr int maxDrawsPassedAtOnce = 2000;

std::int64_t plusSeconds(std::int64_t time, std::int64_t seconds)
{
    return time > std::numeric_limits<std::int64_t>::max() - seconds ? std::numeric_limits<std::int64_t>::max()
                                                                      : time + seconds;
}

// `nextDraw` moves on once for every draw time in (before, now].
void passDrawTimes(std::int64_t before, std::int64_t now)
{
    std::optional<std::int64_t> pending = drawTimeAtOrAfter(before);
    const std::optional<std::int64_t> target = drawTimeAtOrAfter(now);
    for (int passed = 0; pending && target && *pending < *target && passed < maxDrawsPassedAtOnce; ++passed) {
        // The draw `nextDraw` was for has been drawn: the next one follows it.
        const std::optional<std::int64_t> following = drawTimeAtOrAfter(*pending + 1);
        if (!following)
            return;
        auto lock = lockPredictionList();
        const std::optional<std::int32_t> issue = issueOfDrawAfter(AppState.nextDraw, *following);
        if (!issue)
            return;
        AppState.nextDraw = *issue;
        pending = following;
    }
}

} // namespace

void setServerClock(std::int64_t seconds)
{
    AppState.serverTime = seconds;
    anchor = CClockAnchor{seconds, monotonicMilliseconds(), seconds, true};
}

void tickServerClock()
{
    const std::int64_t before = AppState.serverTime;
    const std::int64_t monotonic = monotonicMilliseconds();
    if (!anchor.set || anchor.shown != before)
        anchor = CClockAnchor{before, monotonic, before, true};
    const std::int64_t elapsed = std::max<std::int64_t>(0, monotonic - anchor.monotonic) / 1000;
    const std::int64_t now = plusSeconds(anchor.time, elapsed);
    AppState.serverTime = now;
    anchor.shown = now;
    passDrawTimes(before, now);
}
