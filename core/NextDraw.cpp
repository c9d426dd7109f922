// The rule for the issue number of the next draw. It knows only weekdays: pauses of the
// lottery are not considered, and a draw day counts as the day of the next draw at any hour.
#include "core/AppState.h"
#include "core/DrawCalendar.h"
#include "core/LotteryRules.h"

#include <limits>

void computeNextDraw()
{
    std::tm now{};
    if (!toLocalTime(AppState.serverTime, now))
        return;

    const std::int64_t shift = std::int64_t(daysToDrawDay(now.tm_wday)) * 86400;
    if (shift != 0) {
        std::tm probe{};
        if (toLocalTime(AppState.serverTime + shift, probe) && probe.tm_year != now.tm_year) {
            AppState.nextDraw = feedIssue(probe.tm_year + 1900, 1);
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
