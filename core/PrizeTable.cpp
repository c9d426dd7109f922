#include "core/PrizeTable.h"

int prizeLevel(int redHits, bool blueHit)
{
    switch (redHits) {
    case 6:
        return blueHit ? 1 : 2;
    case 5:
        return blueHit ? 3 : 4;
    case 4:
        return blueHit ? 4 : 5;
    case 3:
        return blueHit ? 5 : 0;
    default:
        return blueHit ? 6 : 0;
    }
}

int prizeLevel(const CTicketScore& score)
{
    return prizeLevel(score.reds, score.blue);
}

std::optional<std::int64_t> fixedPrizeYuan(int level)
{
    constexpr std::int64_t fixed[] = {3000, 200, 10, 5};
    if (level >= 3 && level <= 6)
        return fixed[level - 3];
    return std::nullopt;
}

std::optional<std::int64_t> prizeYuan(int level, const DrawPrizeAmounts& published)
{
    if (level < 1 || level > lottery::prizeLevels)
        return std::nullopt;
    if (published[level - 1] > 0)
        return published[level - 1];
    return fixedPrizeYuan(level);
}
