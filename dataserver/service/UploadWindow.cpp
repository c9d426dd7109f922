/*
 * Decides whether a draw number is plausible for an upload. Once the number is known to be
 * positive, each step can only accept: the stored draws, the numbers just after the newest, the
 * first ones of a new year, and last the calendar through isCountedDraw. A draw that no step
 * accepts is refused.
 */
#include "dataserver/service/UploadWindow.h"

#include "core/DrawCalendar.h"
#include "core/DrawFreshness.h"
#include "core/IssueNumbers.h"

namespace {

// Between the newest stored draw and `window` after the draw the calendar counts on to at `now`.
bool isCountedDraw(std::int32_t draw, const CStoredDraw& newest, int window, std::int64_t now)
{
    const CDatedDraw dated{newest.numbers[record::drawIssue], newest.winner[record::winnerOpenDay]};
    const std::optional<std::int64_t> drawTime = drawTimeAtOrAfter(now);
    const std::optional<std::int32_t> counted = drawTime ? issueCountedFrom(dated, *drawTime) : std::nullopt;
    if (!counted)
        return false;
    // Within one year the range starts right after the newest draw: if the calendar counts 5 draws
    // past it, a window of 3 admits the next 8.
    if (issueYear(*counted) == issueYear(dated.issue))
        return draw > dated.issue && draw <= *counted + window && issueYear(draw) == issueYear(dated.issue);
    return issueYear(draw) == issueYear(*counted) && issueCount(draw) >= 1 && draw <= *counted + window;
}

} // namespace

bool isDrawNearNewest(std::int32_t draw, const std::vector<CStoredDraw>& newest, int window, std::int64_t now)
{
    if (draw <= 0)
        return false;
    if (newest.empty())
        return true;
    for (std::size_t i = 0; i < newest.size() && i < static_cast<std::size_t>(window); ++i)
        if (newest[i].numbers[record::drawIssue] == draw)
            return true;
    const std::int32_t last = newest[0].numbers[record::drawIssue];
    if (draw > last && draw <= last + window && issueYear(draw) == issueYear(last))
        return true;
    // The open day is taken as yyyymmdd: 20241229 gives 202412, then 12.
    const std::int32_t month = newest[0].winner[record::winnerOpenDay] / 100 % 100;
    // Years have two digits here, so 99 is followed by 0.
    const std::int32_t nextYear = (issueYear(last) + 1) % 100;
    if (month == 12 && issueYear(draw) == nextYear && issueCount(draw) >= 1 && issueCount(draw) <= window)
        return true;
    return now > 0 && isCountedDraw(draw, newest[0], window, now);
}
