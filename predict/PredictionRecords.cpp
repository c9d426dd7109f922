#include "predict/PredictionRecords.h"

#include "core/AppState.h"

#include <algorithm>

namespace {
constexpr std::int32_t historyWindowLength = 10;
}

std::int32_t predictionDayOf(std::time_t when)
{
    std::tm local{};
    if (!localtime_r(&when, &local))
        return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::int32_t predictionDay()
{
    return predictionDayOf(std::time(nullptr));
}

PredictionRecord makePredictionRecord(std::int32_t day, std::int32_t draw, const CSelectedNumbers& numbers)
{
    PredictionRecord record{};
    record[record::predictionDay] = day;
    record[record::predictionDraw] = draw;
    std::copy(numbers.reds.begin(), numbers.reds.end(), record.begin() + record::predictionFirstRed);
    record[record::predictionBlue] = numbers.blue;
    return record;
}

void moveHistoryWindowForAppend(std::int32_t& historyFirst, std::int32_t& historyEnd)
{
    historyEnd += 1;
    if (historyEnd - historyFirst > historyWindowLength)
        historyFirst = historyEnd - historyWindowLength;
}

void appendPrediction(const PredictionRecord& record, std::vector<PredictionRecord>& requestList)
{
    {
        std::unique_lock<std::mutex> lock = lockPredictionList();
        AppState.predictions.push_back(record);
        moveHistoryWindowForAppend(AppState.historyFirst, AppState.historyEnd);
    }
    requestList.push_back(record);
}
