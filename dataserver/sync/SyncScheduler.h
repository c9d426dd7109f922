// Runs the results sync beside the server (`serve --sync`) on a thread of its own, by the plan
// of CSyncPlan: once at start-up, then after each draw time until the draw is in. A failing
// source only costs a log line; serving goes on. Each attempt logs one line.
#pragma once

#include "dataserver/store/DrawStore.h"
#include "dataserver/sync/ResultsSync.h"
#include "dataserver/sync/SyncGuard.h"
#include "dataserver/sync/SyncPlan.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CSyncScheduler {
public:
    using Clock = std::function<std::int64_t()>;         // seconds since 1970
    using Log = std::function<void(const std::string&)>; // one line, without its end

    // The source and its paging are read from the store before each attempt, so that a
    // `sync --source` run meanwhile takes effect.
    CSyncScheduler(CDrawStore& store, CSyncGuard& guard, Clock clock, Log log, CSyncOptions options = {});
    ~CSyncScheduler();
    CSyncScheduler(const CSyncScheduler&) = delete;
    CSyncScheduler& operator=(const CSyncScheduler&) = delete;

    // Called on the scheduler's thread after each sync, with what it did; `stopping` is raised
    // when Stop() is called meanwhile. Set before Start().
    using AfterSync = std::function<void(const CSyncReport& report, const std::atomic<bool>& stopping)>;
    void OnSynced(AfterSync afterSync) { synced = std::move(afterSync); }

    // Starts the thread; it looks at the clock at least every `poll` seconds.
    void Start(std::int64_t poll = 30);
    // Ends a running attempt early and joins the thread.
    void Stop();

    // One step of the thread, for it and for tests: attempts when due, and answers the time of
    // the next attempt.
    std::int64_t Step();
    int Attempts() const { return attempts; }

private:
    void Attempt(std::int64_t now);

    CDrawStore& store;
    CSyncGuard& guard;
    Clock clock;
    Log log;
    CSyncOptions options;
    CSyncPlan plan;
    AfterSync synced;
    std::atomic<bool> stopping{false};
    std::atomic<int> attempts{0};
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::thread thread;
};
