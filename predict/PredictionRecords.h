// New prediction records: the day of a request, the record of one pass, and its append to the
// prediction list together with the move of the history window.
#pragma once

#include "core/Records.h"
#include "predict/NumberSelection.h"

#include <cstdint>
#include <ctime>
#include <vector>

// The Beijing calendar date of `when` as yyyymmdd, whatever the machine's time zone: the day of
// the game's calendar, as the data server and the draws count days.
std::int32_t predictionDayOf(std::time_t when);
// Today's Beijing date by the machine's clock, as yyyymmdd.
std::int32_t predictionDay();

// Day, the draw it is for, the six reds (ascending), the blue.
PredictionRecord makePredictionRecord(std::int32_t day, std::int32_t draw, const CSelectedNumbers& numbers);

// The move of the history window [first, end) for one record appended to the list: the end
// grows by one, and the start follows when the window would be longer than ten.
void moveHistoryWindowForAppend(std::int32_t& historyFirst, std::int32_t& historyEnd);

// Appends `record` to `AppState.predictions` and moves the history window, as one step under
// lockPredictionList(), then appends it to `requestList` (the request's own list).
void appendPrediction(const PredictionRecord& record, std::vector<PredictionRecord>& requestList);
