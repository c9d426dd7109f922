#include "predict/PredictionWorker.h"

#include "core/AppState.h"
#include "predict/NumberSelection.h"
#include "predict/PredictionRecords.h"
#include "server/UploadDelivery.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr int passesPerRequest = 5;

std::atomic<PassScorer> passScorer{nullptr};
std::atomic<RecordListener> recordListener{nullptr};
std::atomic<int> passThreadsAllowed{-1};

std::optional<DrawScores> runPass(const std::vector<DrawRecord>& draws)
{
    const PassScorer scorer = passScorer.load();
    return scorer ? scorer(draws) : scoreNextDraw(draws);
}

// What the passes of one request share, all under `mutex`. Appending under it keeps the order of
// the prediction list and of the request list the same: the order in which the passes end.
struct CRequestPasses {
    CRequestPasses(std::int32_t d, std::int32_t issue) : day(d), draw(issue), upload(d, issue)
    {
        requestList.reserve(passesPerRequest);
    }

    const std::int32_t day;
    const std::int32_t draw; // the draw the request is for
    std::mutex mutex;
    std::vector<PredictionRecord> requestList; // reserved: an append never reallocates
    CRequestUpload upload;                     // each record in the outbox as it is made
    bool seriesEnded = false;                  // a pass failed: the passes ending later add nothing
    std::exception_ptr failure;                // the first exception of a pass
};

void endPass(CRequestPasses& request, const std::optional<DrawScores>& scores)
{
    {
        std::lock_guard<std::mutex> lock(request.mutex);
        if (request.seriesEnded)
            return;
        if (!scores) {
            request.seriesEnded = true;
            return;
        }
        const PredictionRecord record = makePredictionRecord(request.day, request.draw, selectNumbers(*scores));
        // Kept in the outbox before the list shows it: a close that follows the row on screen
        // finds it kept.
        request.upload.Add(record);
        appendPrediction(record, request.requestList);
    }
    if (const RecordListener listener = recordListener.load())
        listener();
}

// One pass, from its start to its record; nothing it throws leaves its thread.
void runPassOf(CRequestPasses& request) noexcept
{
    try {
        endPass(request, runPass(AppState.draws));
    } catch (...) {
        std::lock_guard<std::mutex> lock(request.mutex);
        request.seriesEnded = true;
        if (!request.failure)
            request.failure = std::current_exception();
    }
}

// A thread of its own for one pass; throws std::system_error when none can be started.
std::jthread startPassThread(CRequestPasses& request, int started)
{
    const int allowed = passThreadsAllowed.load();
    if (allowed >= 0 && started >= allowed)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::jthread([&request] { runPassOf(request); });
}

// The five passes side by side; returns once every one has ended, with the request's records
// in the order they were appended. `draws` is not written after start-up.
void predictNextDraw(CRequestPasses& request)
{
    {
        std::vector<std::jthread> passes; // joined when this block ends, on every path
        passes.reserve(passesPerRequest);
        int unstarted = 0;
        for (int pass = 0; pass < passesPerRequest; ++pass) {
            try {
                passes.push_back(startPassThread(request, static_cast<int>(passes.size())));
            } catch (const std::system_error&) {
                ++unstarted;
            }
        }
        // A pass whose thread could not start runs here, beside the others.
        for (; unstarted > 0; --unstarted)
            runPassOf(request);
    }
    if (request.failure)
        std::rethrow_exception(request.failure); // the records made wait in the outbox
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
    if (AppState.draws.size() < predictor::drawsPerPass)
        return;
    CRequestPasses request(day, draw);
    predictNextDraw(request);
    predicting.unlock();
    if (!request.requestList.empty())
        request.upload.Send();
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

void setRecordListener(RecordListener listener)
{
    recordListener.store(listener);
}

void setPassThreadsAllowed(int count)
{
    passThreadsAllowed.store(count);
}
