#include "predict/PredictionWorker.h"

#include "core/AppState.h"
#include "predict/NumberSelection.h"
#include "predict/PredictionRecords.h"
#include "server/PredictionUpload.h"

#include <atomic>
#include <mutex>

namespace {

constexpr int passesPerRequest = 5;

std::atomic<PassScorer> passScorer{nullptr};

std::optional<DrawScores> runPass(const std::vector<DrawRecord>& draws)
{
    const PassScorer scorer = passScorer.load();
    return scorer ? scorer(draws) : scoreNextDraw(draws);
}

// The passes of one request for the draw `draw`; `draws` is not written after start-up.
void predictNextDraw(std::int32_t day, std::int32_t draw, std::vector<PredictionRecord>& requestList)
{
    if (AppState.draws.size() < predictor::drawsPerPass)
        return;
    for (int pass = 0; pass < passesPerRequest; ++pass) {
        const std::optional<DrawScores> scores = runPass(AppState.draws);
        if (!scores)
            return;
        appendPrediction(makePredictionRecord(day, draw, selectNumbers(*scores)), requestList);
    }
}

void runRequest()
{
    std::unique_lock<std::mutex> predicting(predictionMutex, std::try_to_lock);
    if (!predicting.owns_lock())
        return;
    const std::int32_t day = predictionDay();
    // The main window moves `nextDraw` on when a draw time passes: one request, one draw.
    const std::int32_t draw = [] {
        auto lock = lockPredictionList();
        return AppState.nextDraw;
    }();
    std::vector<PredictionRecord> requestList;
    predictNextDraw(day, draw, requestList);
    predicting.unlock();
    if (!requestList.empty())
        uploadPredictions(requestList, day);
}

} // namespace

int predictionWorker()
{
    try {
        runRequest();
    } catch (...) {
        // Out of memory at worst; the request is dropped and the mutex was released on the way.
    }
    return 0;
}

void setPassScorer(PassScorer scorer)
{
    passScorer.store(scorer);
}
