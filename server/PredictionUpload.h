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

// The two parts of the body: the head "day=%d&uid=%d&draw=%d&exports=" (reads `uid`), and one
// record's entry "%02d,%02d,%02d,%02d,%02d,%02d,%02d|".
std::string predictionUploadHead(std::int32_t day, std::int32_t draw);
std::string predictionUploadEntry(const PredictionRecord& record);

// The records a body carries (what predictionUploadBody wrote: day, draw and each entry's
// numbers), in its order; an entry cut short or not of seven numbers ends the list there, and a
// body that is no upload gives none.
std::vector<PredictionRecord> predictionsOfUploadBody(const std::string& body);

// The most one upload takes, all the HTTP client's attempts together: an upload the server does
// not answer waits in the outbox after this, not after three full attempts.
inline constexpr long uploadTimeLimitMs = 30000;

// POSTs one form body to dataServerBaseUrl + "/Post/post_exports2" within uploadTimeLimitMs,
// with the owner secret added as the field "secret" (once more without it when the server
// answers 400 "unexpected field", as one from before secrets does); the HTTP status of the answer, 0 when
// none came (no connection, no answer in time). The body as kept holds no secret.
long sendUploadBody(const std::string& body);

// The same; true when the server took it (a 2xx answer).
bool postUploadBody(const std::string& body);
