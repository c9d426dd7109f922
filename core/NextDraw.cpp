// The issue number of the next draw: the draw at the first draw time at or after the clock,
// counted on from the newest draw known. It knows only weekdays: pauses of the lottery are not
// considered.
#include "core/AppState.h"
#include "core/DrawCalendar.h"
#include "core/DrawFreshness.h"


void computeNextDraw()
{
    const std::optional<std::int64_t> drawTime = drawTimeAtOrAfter(AppState.serverTime);
    if (!drawTime)
        return;
    // Without any draw there is no newest issue to count on from: keep what we have, unless
    // the draw is the first of its year.
    const std::int32_t newest = AppState.draws.empty() ? 0 : AppState.draws.front()[record::drawIssue];
    // With the newest draw's day known, every draw time since then counts: at 21:35 on a draw
    // day, before the feed has that evening's draw, the next draw is the one after it.
    if (const std::optional<CDatedDraw> dated = newestDatedDraw(AppState.draws, AppState.winnerRecords)) {
        if (const std::optional<std::int32_t> issue = issueCountedFrom(*dated, *drawTime)) {
            AppState.nextDraw = *issue;
            return;
        }
    }
    if (const std::optional<std::int32_t> issue = issueOfDrawAfter(newest, *drawTime))
        AppState.nextDraw = *issue;
}
