// One prediction request: five passes side by side under the prediction mutex, each appended as
// it ends, then the upload of the request's records with the mutex free again.
#pragma once

#include "predict/Predictor.h"

#include <optional>
#include <vector>

// Runs one request and returns 0 in every case. Ends at once, with no record and no upload, when
// another request holds `predictionMutex`. Otherwise it runs the five passes at the same time,
// one thread each (a pass whose thread cannot be started runs on the calling thread instead),
// appends each pass's record as that pass ends, so the rows come in the order the passes end,
// waits for the last pass, releases the mutex and uploads the records in the order they were
// appended. With fewer than 37 draws loaded no pass runs: no record, no upload. A pass that
// gives no scores (the library could not create its network or training set) ends the series:
// passes that end after it add nothing; the records made before it are still uploaded. An
// exception in a pass ends the series too and drops the upload (its records wait in the outbox).
// Each record is in the outbox from the moment its pass ends, so a close or a kill after it loses
// none; an upload the server does not take leaves them there for a later delivery. Every pass has ended when it
// returns. Shows nothing and lets no exception out.
int predictionWorker();

// Seam for tests: the pass the worker runs; nullptr restores scoreNextDraw. Called on the pass's
// own thread, so it must be safe to call from several threads at once. Set it while no request
// runs.
using PassScorer = std::optional<DrawScores> (*)(const std::vector<DrawRecord>& draws);
void setPassScorer(PassScorer scorer);

// Called on the pass's own thread right after its record was appended (the prediction list lock
// already released), so that the user-interface thread can be told; it must be safe from any
// thread and return quickly. nullptr: nobody is told. Set it while no request runs.
using RecordListener = void (*)();
void setRecordListener(RecordListener listener);

// Seam for tests: each request starts at most `count` pass threads, as if the system refused
// the others; -1 (the default) lifts the limit.
void setPassThreadsAllowed(int count);
