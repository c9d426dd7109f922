/*
 * Turns the numbers chosen by one pass into a record and adds it to the shared prediction list,
 * moving the history window along with it.
 */
#include "predict/PredictionRecords.h"

#include "core/AppState.h"
#include "core/DrawCalendar.h"
#include "core/LotteryRules.h"
#include "core/MachineClock.h"

#include <algorithm>

namespace {
constexpr std::int32_t historyWindowLength = lottery::historyWindow;
}

std::int32_t predictionDayOf(std::time_t when)
{
    return beijingDayOf(static_cast<std::int64_t>(when));
}

std::int32_t predictionDay()
{
    return predictionDayOf(static_cast<std::time_t>(machineTime()));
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
    // With first 3 and end 13, an append makes the end 14; 14 - 3 exceeds ten, so first becomes 4.
    if (historyEnd - historyFirst > historyWindowLength)
        historyFirst = historyEnd - historyWindowLength;
}

void appendPrediction(const PredictionRecord& record, std::vector<PredictionRecord>& requestList)
{
    {
        // A reader holding this lock never finds a window that lags behind the list.
        std::unique_lock<std::mutex> lock = lockPredictionList();
        AppState.predictions.push_back(record);
        moveHistoryWindowForAppend(AppState.historyFirst, AppState.historyEnd);
    }
    // The list lock is already released here; a request's passes guard requestList with their own
    // mutex.
    requestList.push_back(record);
}
