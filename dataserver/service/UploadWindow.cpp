#include "dataserver/service/UploadWindow.h"

#include "core/IssueNumbers.h"

bool isDrawNearNewest(std::int32_t draw, const std::vector<CStoredDraw>& newest, int window)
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
    const std::int32_t month = newest[0].winner[record::winnerOpenDay] / 100 % 100;
    const std::int32_t nextYear = (issueYear(last) + 1) % 100;
    return month == 12 && issueYear(draw) == nextYear && issueCount(draw) >= 1 &&
           issueCount(draw) <= window;
}
