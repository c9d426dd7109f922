// Predictions whose upload waits in the outbox: the server has not got them, so its feed has not
// either. The prediction history lists them all the same, marked, until the server has them.
#pragma once

#include "core/Records.h"

#include <vector>

// What one read of the outbox tells: the records of the uploads that wait in it now, oldest
// first, and whether any upload waits there.
struct COutboxReading {
    std::vector<PredictionRecord> records;
    bool uploadsWait = false;
};
COutboxReading readOutbox();

// Renews AppState.unsentPredictions and AppState.uploadsWait from one read of the outbox: the
// marks of the prediction history and the notice line answer from the same read.
// User-interface thread.
void refreshUnsentPredictions();

// After the feed at start-up: the waiting records that AppState.predictions lacks (the feed has
// what the server has) are appended, so each prediction is listed once; the history window then
// shows the newest, as after the feed. Renews AppState.unsentPredictions too.
void listUnsentPredictions();
