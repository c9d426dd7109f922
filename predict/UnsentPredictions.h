// Predictions whose upload waits in the outbox: the server has not got them, so its feed has not
// either. The prediction history lists them all the same, marked, until the server has them.
#pragma once

#include "core/Records.h"

#include <vector>

// The records of the uploads that wait in the outbox now, oldest first.
std::vector<PredictionRecord> unsentPredictions();

// Renews AppState.unsentPredictions from the outbox. User-interface thread.
void refreshUnsentPredictions();

// After the feed at start-up: the waiting records that AppState.predictions lacks (the feed has
// what the server has) are appended, so each prediction is listed once; the history window then
// shows the newest, as after the feed. Renews AppState.unsentPredictions too.
void listUnsentPredictions();
