// A program that ends the way the entry point does, for ShutdownTest:
//   quorvel_predict_shutdown_helper training   starts a request on the newest draws, waits until
//                                              its five passes train side by side, then ends
//   quorvel_predict_shutdown_helper idle       ends with no request started
// It prints one line before it calls endProcessIfWorkersRun(0), and "returned" when that call
// returns.
#include "DrawHistory.h"
#include "core/AppState.h"
#include "predict/PredictionRequests.h"
#include "predict/PredictionWorker.h"
#include "predict/Predictor.h"
#include "server/ServerAddress.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

std::atomic<int> passesStarted{0};

// The real pass, counted as it starts.
std::optional<DrawScores> countedPass(const std::vector<DrawRecord>& draws)
{
    passesStarted.fetch_add(1);
    return scoreNextDraw(draws);
}

long threadCount()
{
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return std::distance(begin(tasks), end(tasks));
}

std::size_t recordCount()
{
    std::unique_lock<std::mutex> lock = lockPredictionList();
    return AppState.predictions.size();
}

} // namespace

int main(int argc, char** argv)
{
    const bool training = argc > 1 && std::strcmp(argv[1], "training") == 0;
    // No server listens there; the request is never meant to reach its upload.
    setDataServerBaseUrl(L"http://127.0.0.1:9");
    if (training) {
        AppState.draws = newestDraws(QUORVEL_SHARED_DATA_DIR, predictor::drawsPerPass);
        AppState.nextDraw = AppState.draws[0][record::drawIssue] + 1;
        setPassScorer(countedPass);
        startPredictionRequest();
        while (passesStarted.load() < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("ending records=%zu workers=%d passes=%d threads=%ld\n", recordCount(), liveWorkerCount(),
                passesStarted.load(), threadCount());
    std::fflush(stdout);
    endProcessIfWorkersRun(0);
    std::printf("returned\n");
    return 0;
}
