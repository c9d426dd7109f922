// One prediction request (five passes, their selection and appends, the upload to a local
// server) against the bare library calls of the same five passes, in the same run.
//
// Each round pins the library's random seeds the same way for the request and for the bare
// passes, so both train exactly the same five networks for the same number of epochs, and the
// difference in time is what our code adds. A third, untimed run of the same passes with the
// training loop unrolled counts the epochs.
//
//   quorvel_predict_bench [rounds]     (default 5)
#include "DrawHistory.h"
#include "PinnedLibrarySeed.h"
#include "ReferencePass.h"
#include "UploadServer.h"
#include "core/AppState.h"
#include "predict/PredictionWorker.h"
#include "server/ServerAddress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int passesPerRequest = 5;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The request's own passes, timed from inside the worker.
std::vector<double> requestPassMs;
std::vector<DrawScores> requestScores;

std::optional<DrawScores> timedPass(const std::vector<DrawRecord>& draws)
{
    const Clock::time_point start = Clock::now();
    std::optional<DrawScores> scores = scoreNextDraw(draws);
    requestPassMs.push_back(msSince(start));
    if (scores)
        requestScores.push_back(*scores);
    return scores;
}

struct CSpread {
    double median, low, high;
};

CSpread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

double sum(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

struct CRound {
    double requestMs = 0;
    std::vector<double> barePassMs;
    std::vector<double> epochs;
    bool sameTraining = true;
};

CRound runRound(const std::vector<DrawRecord>& draws, unsigned int seed, std::size_t firstPass)
{
    CRound round;
    {
        CPinnedLibrarySeed pin(seed);
        const Clock::time_point start = Clock::now();
        predictionWorker();
        round.requestMs = msSince(start);
    }
    {
        CPinnedLibrarySeed pin(seed);
        for (int pass = 0; pass < passesPerRequest; ++pass) {
            const Clock::time_point start = Clock::now();
            const CReferencePass bare = runReferencePass(draws, false);
            round.barePassMs.push_back(msSince(start));
            const std::size_t index = firstPass + static_cast<std::size_t>(pass);
            round.sameTraining =
                round.sameTraining && index < requestScores.size() && requestScores[index] == bare.scores;
        }
    }
    {
        CPinnedLibrarySeed pin(seed);
        for (int pass = 0; pass < passesPerRequest; ++pass)
            round.epochs.push_back(runReferencePass(draws, true).epochs);
    }
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<DrawRecord> real = readRealDrawHistory(QUORVEL_SHARED_DATA_DIR);
    const bool haveReal = real.size() >= predictor::drawsPerPass;
    const std::vector<DrawRecord> draws = newestDraws(QUORVEL_SHARED_DATA_DIR, predictor::drawsPerPass);

    CUploadServer server;
    server.Start();
    setDataServerBaseUrl(server.BaseUrl());
    AppState.draws = draws;
    AppState.nextDraw = draws[0][record::drawIssue] + 1;
    setPassScorer(timedPass);

    std::printf("prediction request: %d rounds of 5 passes on the 37 newest draws (%s)\n", rounds,
                haveReal ? "real history" : "generated history");
    std::vector<double> requestMs, ourPassMs, barePassMs, epochs;
    bool sameTraining = true;
    for (int r = 0; r < rounds; ++r) {
        const CRound round =
            runRound(draws, 1000u + 10u * static_cast<unsigned int>(r), requestScores.size());
        std::printf("  round %d: request %8.1f ms, bare passes %8.1f ms, epochs", r + 1, round.requestMs,
                    sum(round.barePassMs));
        for (double e : round.epochs)
            std::printf(" %.0f", e);
        std::printf("\n");
        requestMs.push_back(round.requestMs);
        barePassMs.insert(barePassMs.end(), round.barePassMs.begin(), round.barePassMs.end());
        epochs.insert(epochs.end(), round.epochs.begin(), round.epochs.end());
        sameTraining = sameTraining && round.sameTraining;
    }
    ourPassMs = requestPassMs;

    const CSpread request = spreadOf(requestMs), ours = spreadOf(ourPassMs), bare = spreadOf(barePassMs),
                  epoch = spreadOf(epochs);
    std::printf("request time          median %8.1f ms  (%.1f .. %.1f)\n", request.median, request.low,
                request.high);
    std::printf("pass in the request   median %8.1f ms  (%.1f .. %.1f)\n", ours.median, ours.low, ours.high);
    std::printf("bare library pass     median %8.1f ms  (%.1f .. %.1f)\n", bare.median, bare.low, bare.high);
    std::printf("epochs per pass       median %8.0f     (%.0f .. %.0f)\n", epoch.median, epoch.low,
                epoch.high);
    std::printf("time per epoch                %8.3f ms\n", sum(barePassMs) / sum(epochs));
    std::printf("same networks trained: %s\n", sameTraining ? "yes" : "NO (figures not comparable)");
    std::printf("overhead: requests %.4f x the bare passes (%+.2f%%), passes alone %+.2f%%\n",
                sum(requestMs) / sum(barePassMs), 100.0 * (sum(requestMs) / sum(barePassMs) - 1.0),
                100.0 * (sum(ourPassMs) / sum(barePassMs) - 1.0));

    setPassScorer(nullptr);
    server.Stop();
    return 0;
}
