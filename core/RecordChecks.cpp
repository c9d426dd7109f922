#include "core/RecordChecks.h"

#include "core/LotteryRules.h"

#include <algorithm>

namespace {

template <typename Record>
RedNumbers redsOf(const Record& record, int firstRed)
{
    RedNumbers reds{};
    std::copy_n(record.begin() + firstRed, reds.size(), reds.begin());
    return reds;
}

} // namespace

bool isPlausibleIssue(std::int32_t issue)
{
    const int n = issueCount(issue);
    return issue > 0 && issue <= shortIssue(99, lottery::issuesPerYear) && n >= 1 &&
           n <= lottery::maxDrawsPerYear;
}

bool isPlausibleDraw(const DrawRecord& draw)
{
    return isPlausibleIssue(draw[record::drawIssue]) &&
           numbersProblem(redsOf(draw, record::drawFirstRed), draw[record::drawBlue]) == nullptr;
}

bool isPlausiblePrediction(const PredictionRecord& prediction)
{
    return isRealDay(prediction[record::predictionDay]) && isPlausibleIssue(prediction[record::predictionDraw]) &&
           numbersProblem(redsOf(prediction, record::predictionFirstRed), prediction[record::predictionBlue]) ==
               nullptr;
}

bool isPlausibleServerTime(std::int64_t seconds)
{
    static const std::int64_t first = dayIndex(lottery::firstGameYear * 10000 + 101) * 86400;
    static const std::int64_t last = (dayIndex(lottery::lastRealDay) + 1) * 86400 - 1;
    return seconds >= first && seconds <= last;
}
