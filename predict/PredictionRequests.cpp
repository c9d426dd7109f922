#include "predict/PredictionRequests.h"

#include "server/TextDecoding.h"
#include "predict/PredictionWorker.h"
#include "server/PredictionOutbox.h"
#include "server/UploadDelivery.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> liveWorkers{0};

void runCountedWorker()
{
    predictionWorker();
    // The worker's last act: after it, the thread touches nothing of ours.
    liveWorkers.fetch_sub(1);
}

} // namespace

template <typename Work>
void startCounted(Work work)
{
    // Counted before the thread exists, so a shutdown right after the click still sees it.
    liveWorkers.fetch_add(1);
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        liveWorkers.fetch_sub(1);
    }
}

void startPredictionRequest()
{
    startCounted(runCountedWorker);
}

void startOutboxDelivery()
{
    startCounted([] {
        try {
            deliverOutbox();
        } catch (...) {
            // Out of memory at worst: the uploads stay for the next start.
        }
        liveWorkers.fetch_sub(1); // the thread's last act, as for a worker
    });
}

std::wstring predictionSaveProblem()
{
    return decodeBody(outboxWriteProblem(), "UTF-8");
}

int liveWorkerCount()
{
    return liveWorkers.load();
}

void endProcessIfWorkersRun(int exitCode)
{
    if (liveWorkers.load() == 0)
        return;
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
