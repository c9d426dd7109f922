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

// POSTs one form body to dataServerBaseUrl + "/Post/post_exports2"; true when the server took it
// (a 2xx answer). No answer, an error status or a refused connection give false.
bool postUploadBody(const std::string& body);
