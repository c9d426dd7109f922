// One prediction request: five passes under the prediction mutex, each appended as it ends,
// then the upload of the five records with the mutex free again.
#pragma once

#include "predict/Predictor.h"

#include <optional>
#include <vector>

// Runs one request on the calling thread and returns 0 in every case. Ends at once, with no
// record and no upload, when another request holds `predictionMutex`. With fewer than 37 draws
// loaded no pass runs: no record, no upload. A pass that gives no scores (the library could not
// create its network or training set) ends the series; the records made before it are still
// uploaded. Shows nothing and lets no exception out.
int predictionWorker();

// Seam for tests: the pass the worker runs; nullptr restores scoreNextDraw. Set it while no
// request runs.
using PassScorer = std::optional<DrawScores> (*)(const std::vector<DrawRecord>& draws);
void setPassScorer(PassScorer scorer);
