/*
 * Works out the next attempt from the last one and a count of tries per draw time; NextAttempt
 * only reads this state, so each try must be reported through Attempted.
 */
#include "dataserver/sync/SyncPlan.h"

#include "core/DrawCalendar.h"

std::int64_t CSyncPlan::BackOff(int n)
{
    static constexpr std::int64_t steps[] = {5 * 60, 10 * 60, 20 * 60, 40 * 60};
    return n >= 1 && n <= 4 ? steps[n - 1] : 60 * 60;
}

std::int64_t CSyncPlan::NextAttempt(std::int64_t now, std::int32_t newestDay) const
{
    if (lastAttempt < 0)
        return now;
    const std::int64_t due = lastDrawTimeAtOrBefore(now);
    if (newestDay >= beijingDayOf(due))
        return firstDrawTimeAfter(now) + firstDelay;
    // A count left from an earlier draw time is ignored. After two tries the next comes 600
    // seconds behind the last.
    const int tries = drawTime == due ? attemptsSinceDrawTime : 0;
    // No try counted yet means the last attempt came before firstDelay after the draw time.
    return tries == 0 ? due + firstDelay : lastAttempt + BackOff(tries);
}

void CSyncPlan::Attempted(std::int64_t time)
{
    const std::int64_t due = lastDrawTimeAtOrBefore(time);
    if (due != drawTime) {
        drawTime = due;
        attemptsSinceDrawTime = 0;
    }
    if (time >= due + firstDelay)
        ++attemptsSinceDrawTime;
    lastAttempt = time;
}
