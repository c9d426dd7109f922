// Delivering uploads: the upload sends, the outbox keeps what was not taken, and this is what
// joins the two.
#pragma once

#include "core/Records.h"

#include <cstdint>
#include <vector>

// Posts the request's body. Taken: the uploads waiting in the outbox are sent after it, and true.
// Not taken: the body is kept in the outbox for a later try, and false.
bool uploadPredictions(const std::vector<PredictionRecord>& requestList, std::int32_t day);

// Sends each kept upload once; those the server takes (a 2xx answer) are deleted, the others
// stay for the next time. Only one delivery runs at a time in the process: a second call while
// one runs returns at once. Returns how many were taken.
int deliverOutbox();
