// One prediction request (five passes side by side, their selection and appends, the upload to a
// local server) against the bare library calls of the same five passes one after another, in
// the same run, interleaved round by round.
//
// Each round pins the library's random seeds the same way for the request and for the bare
// passes, so both train exactly the same five networks for the same number of epochs (the
// request's passes take their seeds in the order they reach the library's random lock, so the
// five networks are compared as a set). The ratio of the request to the bare passes in a row is
// set against its bound: the slowest bare pass over the sum of the five, which no schedule of
// five independent passes can beat. A third, untimed run of the same passes with the training
// loop unrolled counts the epochs.
//
//   quorvel_predict_bench [rounds]     (default 9)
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
#include <ctime>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int passesPerRequest = 5;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process: beside the wall time it shows whether the passes side by side
// do more work than in a row, or only wait for a core on a busy machine.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The request's own passes, timed from inside the worker; they run on threads of their own.
std::mutex requestPassMutex;
std::vector<double> requestPassMs;
std::vector<DrawScores> requestScores;

std::optional<DrawScores> timedPass(const std::vector<DrawRecord>& draws)
{
    const Clock::time_point start = Clock::now();
    std::optional<DrawScores> scores = scoreNextDraw(draws);
    const double ms = msSince(start);
    std::lock_guard<std::mutex> lock(requestPassMutex);
    requestPassMs.push_back(ms);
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
    double requestCpuMs = 0;
    double bareCpuMs = 0;
    std::vector<double> barePassMs;
    std::vector<double> epochs;
    bool sameTraining = true;
};

CRound runRound(const std::vector<DrawRecord>& draws, unsigned int seed)
{
    CRound round;
    {
        std::lock_guard<std::mutex> lock(requestPassMutex);
        requestScores.clear();
    }
    {
        CPinnedLibrarySeed pin(seed);
        const Clock::time_point start = Clock::now();
        const double cpu = processCpuMs();
        predictionWorker();
        round.requestMs = msSince(start);
        round.requestCpuMs = processCpuMs() - cpu;
    }
    std::vector<DrawScores> bareScores;
    {
        CPinnedLibrarySeed pin(seed);
        const double cpu = processCpuMs();
        for (int pass = 0; pass < passesPerRequest; ++pass) {
            const Clock::time_point start = Clock::now();
            bareScores.push_back(runReferencePass(draws, false).scores);
            round.barePassMs.push_back(msSince(start));
        }
        round.bareCpuMs = processCpuMs() - cpu;
    }
    {
        std::lock_guard<std::mutex> lock(requestPassMutex);
        std::vector<DrawScores> ours = requestScores;
        std::sort(ours.begin(), ours.end());
        std::sort(bareScores.begin(), bareScores.end());
        round.sameTraining = ours == bareScores;
    }
    {
        CPinnedLibrarySeed pin(seed);
        for (int pass = 0; pass < passesPerRequest; ++pass)
            round.epochs.push_back(runReferencePass(draws, true).epochs);
    }
    return round;
}

void printSpread(const char* what, const std::vector<double>& values, const char* unit)
{
    const CSpread s = spreadOf(values);
    std::printf("%-36s median %9.3f %s  (%.3f .. %.3f)\n", what, s.median, unit, s.low, s.high);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::vector<DrawRecord> real = readRealDrawHistory(QUORVEL_SHARED_DATA_DIR);
    const bool haveReal = real.size() >= predictor::drawsPerPass;
    const std::vector<DrawRecord> draws = newestDraws(QUORVEL_SHARED_DATA_DIR, predictor::drawsPerPass);

    CUploadServer server;
    server.Start();
    setDataServerBaseUrl(server.BaseUrl());
    AppState.draws = draws;
    AppState.nextDraw = draws[0][record::drawIssue] + 1;
    setPassScorer(timedPass);

    std::printf(
        "prediction request: %d rounds of 5 passes on the 37 newest draws (%s), %u hardware threads\n",
        rounds, haveReal ? "real history" : "generated history", std::thread::hardware_concurrency());
    std::vector<double> requestMs, bareSumMs, barePassMs, epochs, ratios, bounds, overBound, cpuRatios;
    bool sameTraining = true;
    for (int r = 0; r < rounds; ++r) {
        const CRound round = runRound(draws, 1000u + 10u * static_cast<unsigned int>(r));
        const double sumMs = sum(round.barePassMs);
        const double slowestMs = *std::max_element(round.barePassMs.begin(), round.barePassMs.end());
        std::printf(
            "  round %d: request %8.1f ms, bare passes in a row %8.1f ms (slowest %7.1f), ratio %.3f, "
            "bound %.3f, epochs",
            r + 1, round.requestMs, sumMs, slowestMs, round.requestMs / sumMs, slowestMs / sumMs);
        for (double e : round.epochs)
            std::printf(" %.0f", e);
        std::printf("\n");
        requestMs.push_back(round.requestMs);
        bareSumMs.push_back(sumMs);
        ratios.push_back(round.requestMs / sumMs);
        bounds.push_back(slowestMs / sumMs);
        overBound.push_back((round.requestMs / sumMs) / (slowestMs / sumMs));
        cpuRatios.push_back(round.requestCpuMs / round.bareCpuMs);
        barePassMs.insert(barePassMs.end(), round.barePassMs.begin(), round.barePassMs.end());
        epochs.insert(epochs.end(), round.epochs.begin(), round.epochs.end());
        sameTraining = sameTraining && round.sameTraining;
    }

    printSpread("request, passes side by side", requestMs, "ms");
    printSpread("bare library passes in a row", bareSumMs, "ms");
    printSpread("pass in the request", requestPassMs, "ms");
    printSpread("bare library pass", barePassMs, "ms");
    printSpread("epochs per pass", epochs, "  ");
    std::printf("%-36s        %9.4f ms\n", "time per epoch (bare)", sum(barePassMs) / sum(epochs));
    printSpread("ratio request / bare in a row", ratios, "  ");
    printSpread("bound: slowest bare pass / sum", bounds, "  ");
    printSpread("ratio / bound", overBound, "  ");
    printSpread("CPU time request / bare in a row", cpuRatios, "  ");
    std::printf("goal: median ratio <= 1.1 x bound and <= 0.40\n");
    std::printf("same networks trained: %s\n", sameTraining ? "yes" : "NO (figures not comparable)");

    setPassScorer(nullptr);
    server.Stop();
    return 0;
}
