/*
 * Runs syncs on a background thread: Start loops over Step, which asks the plan whether an attempt
 * is due and, if so, calls Attempt and plans again from the store's new state. The stopping flag
 * ends both the loop and a sync in progress.
 */
#include "dataserver/sync/SyncScheduler.h"

#include <algorithm>
#include <chrono>

CSyncScheduler::CSyncScheduler(CDrawStore& store, CSyncGuard& guard, Clock clock, Log log,
                               CSyncOptions options)
    : store(store), guard(guard), clock(std::move(clock)), log(std::move(log)), options(options)
{
    // Replaces a cancel flag given by the caller, so that Stop can interrupt a fetch.
    this->options.cancel = &stopping;
}

CSyncScheduler::~CSyncScheduler()
{
    Stop();
}

void CSyncScheduler::Start(std::int64_t poll)
{
    thread = std::thread([this, poll] {
        while (!stopping) {
            const std::int64_t next = Step();
            // At least 1 second avoids a busy loop; at most `poll` lets draws stored by others be
            // noticed.
            const std::int64_t wait = std::clamp<std::int64_t>(next - clock(), 1, poll);
            std::unique_lock<std::mutex> lock(wakeMutex);
            wake.wait_for(lock, std::chrono::seconds(wait), [this] { return stopping.load(); });
        }
    });
}

void CSyncScheduler::Stop()
{
    {
        // Without the lock, the flag could change between the waiter's test and its sleep, and the
        // wake-up would be lost.
        std::lock_guard<std::mutex> lock(wakeMutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

std::int64_t CSyncScheduler::Step()
{
    const std::optional<CStoreStatus> status = store.Status();
    const std::int32_t newestDay = status && !status->sample ? status->newestDay : 0;
    const std::int64_t now = clock();
    if (plan.NextAttempt(now, newestDay) > now)
        return plan.NextAttempt(now, newestDay);
    Attempt(now);
    const std::optional<CStoreStatus> after = store.Status();
    return plan.NextAttempt(now, after && !after->sample ? after->newestDay : 0);
}

void CSyncScheduler::Attempt(std::int64_t now)
{
    plan.Attempted(now);
    ++attempts;
    const std::optional<std::string> source = store.SourceUrl();
    if (!source || source->empty()) {
        log("sync failed: no results source stored (quorvel-dataserver sync --source URL)");
        store.NoteSync(now, false);
        return;
    }
    CSyncRequest request;
    request.source = *source;
    const CSyncReport report = syncResults(store, guard, request, options, now);
    log(syncSummary(report) + " [" + sourceForLog(*source) + "]");
    if (synced)
        synced(report, stopping);
}
