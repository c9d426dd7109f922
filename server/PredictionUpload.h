// Posts one prediction request's records to the data server.
#pragma once

#include "core/Records.h"

#include <cstdint>
#include <string>
#include <vector>

// The form body: "day=%d&uid=%d&draw=%d&exports=" then "%02d,%02d,%02d,%02d,%02d,%02d,%02d|" per
// record, in the order given. Reads `uid`; the draw is the one the records were made for (all of
// one request are for the same draw), `AppState.nextDraw` for an empty list.
std::string predictionUploadBody(const std::vector<PredictionRecord>& requestList, std::int32_t day);

// POSTs that body to dataServerBaseUrl + "/Post/post_exports2". The answer is not looked at.
void uploadPredictions(const std::vector<PredictionRecord>& requestList, std::int32_t day);
