#include "dataserver/service/UploadWindow.h"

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
    if (draw > last && draw <= last + window && draw / 1000 == last / 1000)
        return true;
    const std::int32_t month = newest[0].winner[record::winnerOpenDay] / 100 % 100;
    const std::int32_t nextYear = (last / 1000 + 1) % 100;
    return month == 12 && draw / 1000 == nextYear && draw % 1000 >= 1 && draw % 1000 <= window;
}
