// Posts one prediction request's records to the data server.
#pragma once

#include "core/Records.h"

#include <cstdint>
#include <string>
#include <vector>

// The form body: "day=%d&uid=%d&draw=%d&exports=" then "%02d,%02d,%02d,%02d,%02d,%02d,%02d|" per
// record, in the order given. Reads `uid` and `AppState.nextDraw`.
std::string predictionUploadBody(const std::vector<PredictionRecord>& requestList, std::int32_t day);

// POSTs that body to dataServerBaseUrl + "/Post/post_exports2". True when the server took the
// upload (answered with a 2xx status); false when no answer came or it refused or failed (for
// example 400 for a malformed form, 500 when its database was unavailable).
bool uploadPredictions(const std::vector<PredictionRecord>& requestList, std::int32_t day);
