/*
 * Chooses the target draws, optionally narrows them to one shard, and computes five tickets for
 * each on a set of threads. planTargets comes first, then planShard, then runWalkForward, which
 * fills what it can from the cache and queues the rest as numbered jobs. Workers take jobs through
 * an atomic counter and write to separate places of the result, so the tickets do not depend on
 * which thread ran what. The calling thread reports progress, joins the workers and only then
 * hands new tickets to the cache.
 */
#include "backtest/WalkForward.h"

#include "backtest/SeededRandom.h"
#include "backtest/TicketCache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The history as the program would have had it the day before the target: the draws before it,
// newest first, as many as one pass reads.
std::vector<DrawRecord> drawsBefore(const std::vector<CBacktestDraw>& history, std::size_t target)
{
    std::vector<DrawRecord> draws;
    draws.reserve(predictor::drawsPerPass);
    // Needs target >= drawsPerPass, or the index would wrap below zero; planTargets starts its
    // search there for this reason. The element at 0 is the draw just before the target.
    for (std::size_t back = 1; back <= predictor::drawsPerPass; ++back)
        draws.push_back(history[target - back].numbers);
    return draws;
}

// The work shared by the threads: the next pass to take, and what is done.
struct CPassQueue {
    // With five passes a draw, job 12 is pass 2 of slot 2.
    std::vector<std::int64_t> jobs; // slot * passes + pass, of the passes not in the cache
    // An index into jobs, not a job number. It runs past the end, as each worker that finds the
    // queue empty has still added 1.
    std::atomic<std::int64_t> next{0};
    // Starts at the number of cached passes, so it counts towards the total of the whole run.
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    // Workers that have not finished yet; guarded by mutex once the threads run.
    int running = 0;
};

// The body of one worker: takes jobs until none is left, stop is raised or a pass fails. Both
// flags are read only between passes, so a pass that has started runs to its end.
void runPasses(const std::vector<CBacktestDraw>& history, const CWalkForwardPlan& plan,
               const BacktestPass& pass, const std::atomic<bool>* stop, CPassQueue& queue,
               CWalkForwardResult& result)
{
    const auto total = static_cast<std::int64_t>(queue.jobs.size());
    while (!(stop && stop->load()) && !queue.failed.load()) {
        const std::int64_t next = queue.next.fetch_add(1);
        if (next >= total)
            break;
        const std::int64_t job = queue.jobs[static_cast<std::size_t>(next)];
        const std::size_t slot = static_cast<std::size_t>(job / backtest::passesPerDraw);
        const int passNumber = static_cast<int>(job % backtest::passesPerDraw);
        const std::size_t target = plan.firstTarget + slot;
        std::optional<DrawScores> scores;
        // An exception that left a thread's function would end the whole process.
        try {
            scores =
                pass(drawsBefore(history, target), passSeed(plan.seed, history[target].issue, passNumber));
        } catch (...) {
            // Out of memory at worst: counted as a pass without scores.
        }
        if (!scores) {
            // Makes the other workers stop as well: one missing ticket already spoils the result.
            queue.failed = true;
            break;
        }
        // Each slot is written by the one thread that took its job.
        result.predictions[slot][passNumber] = selectNumbers(*scores);
        queue.done.fetch_add(1);
    }
    // Changed under the lock so the waiting caller cannot miss it between its check of running and
    // its wait. Every way out of the loop leads here; otherwise the caller would wait for good.
    const std::lock_guard<std::mutex> lock(queue.mutex);
    --queue.running;
    queue.finished.notify_all();
}

} // namespace

BacktestPass predictorPass()
{
    return [](const std::vector<DrawRecord>& draws, unsigned int seed) {
        return scoreNextDraw(draws, nullptr, seed);
    };
}

bool planTargets(const std::vector<CBacktestDraw>& history, std::int32_t from, std::int32_t to,
                 CWalkForwardPlan& plan, std::string& problem, std::string* note)
{
    bool any = false;
    // The first index with enough draws before it. The targets form one unbroken stretch only if
    // the history is in ascending order of issue, which the use of back() as the newest draw also
    // relies on.
    for (std::size_t i = predictor::drawsPerPass; i < history.size(); ++i) {
        const std::int32_t issue = history[i].issue;
        if ((from && issue < from) || (to && issue > to))
            continue;
        if (!any)
            plan.firstTarget = i;
        plan.lastTarget = i;
        any = true;
    }
    const std::string first = history.size() > predictor::drawsPerPass
                                  ? std::to_string(history[predictor::drawsPerPass].issue)
                                  : "";
    // The reasons go from the most basic to the most general. The note needs both conditions: a
    // from that merely falls between two issues also lies before the first target, but skips no
    // draw for lack of history.
    if (!any && history.size() <= predictor::drawsPerPass)
        problem = "the history holds " + std::to_string(history.size()) +
                  " draws; a backtest needs at least 38 (37 before the first target)";
    else if (!any && from > history.back().issue)
        problem = "--from " + std::to_string(from) + " lies after the newest draw of the history, " +
                  std::to_string(history.back().issue);
    else if (!any)
        problem = "no draw of the range has 37 draws before it; the first that has is " + first;
    else if (note && from && from < history[plan.firstTarget].issue &&
             plan.firstTarget == predictor::drawsPerPass)
        *note = "the run starts at " + first + ", the first draw with 37 draws before it (--from " +
                std::to_string(from) + " lies earlier)";
    return any;
}

bool planShard(CWalkForwardPlan& plan, int shard, int shards)
{
    const std::size_t count = plan.lastTarget - plan.firstTarget + 1;
    const auto parts = static_cast<std::size_t>(shards), index = static_cast<std::size_t>(shard - 1);
    // With more shards than targets, the parts past the last target would be empty, and lastTarget
    // would land before firstTarget.
    if (shards < 1 || shard < 1 || index >= parts || index >= count)
        return false;
    // 10 targets in 3 parts: base 3, longer 1, so 4, 3 and 3 draws. Part 2 has index 1 and covers
    // offsets 4 to 6.
    const std::size_t base = count / parts, longer = count % parts;
    const std::size_t begin = plan.firstTarget + index * base + std::min(index, longer);
    plan.firstTarget = begin;
    plan.lastTarget = begin + base + (index < longer ? 1 : 0) - 1;
    return true;
}

CWalkForwardResult runWalkForward(const std::vector<CBacktestDraw>& history, const CWalkForwardPlan& plan,
                                  const BacktestPass& pass, const std::atomic<bool>* stop,
                                  const WalkForwardProgress& progress)
{
    CWalkForwardResult result;
    result.predictions.resize(plan.lastTarget - plan.firstTarget + 1);
    const std::int64_t total = static_cast<std::int64_t>(result.predictions.size()) * backtest::passesPerDraw;
    CPassQueue queue;
    // Looked up here, before a worker exists, so the cache needs no lock.
    for (std::int64_t job = 0; job < total; ++job) {
        const std::size_t slot = static_cast<std::size_t>(job / backtest::passesPerDraw);
        const int passNumber = static_cast<int>(job % backtest::passesPerDraw);
        const std::size_t target = plan.firstTarget + slot;
        const std::optional<CSelectedNumbers> cached =
            plan.cache
                ? plan.cache->Find(plan.seed, history[target].issue, passNumber, drawsBefore(history, target))
                : std::nullopt;
        if (cached)
            result.predictions[slot][passNumber] = *cached;
        else
            queue.jobs.push_back(job);
    }
    const std::int64_t fromCache = total - static_cast<std::int64_t>(queue.jobs.size());
    queue.done = fromCache;
    const int threads = std::max(1, plan.threads);
    std::vector<std::thread> workers;
    // Set in full before the first thread starts; counted up one by one, it could reach 0 while
    // threads were still being created.
    queue.running = threads;
    for (int i = 0; i < threads; ++i) {
        try {
            workers.emplace_back(runPasses, std::cref(history), std::cref(plan), std::cref(pass), stop,
                                 std::ref(queue), std::ref(result));
        } catch (const std::system_error&) {
            const std::lock_guard<std::mutex> lock(queue.mutex);
            // Asked for 8 threads with the sixth failing, i is 5: 3 are taken off and 5 remain.
            queue.running -= threads - i; // run with the threads there are
            break;
        }
    }
    if (workers.empty()) {
        queue.running = 1; // not even one thread: the passes run on this one
        runPasses(history, plan, pass, stop, queue, result);
    }
    {
        std::unique_lock<std::mutex> lock(queue.mutex);
        while (queue.running > 0) {
            queue.finished.wait_for(lock, std::chrono::milliseconds(200));
            // Unlocked during the callback, so a slow one does not hold up workers that are
            // finishing. A notification missed meanwhile does no harm, since the loop checks
            // running again.
            if (progress && queue.running > 0) {
                lock.unlock();
                progress(queue.done.load(), total);
                lock.lock();
            }
        }
    }
    // The queue and the result live in this call, so no worker may outlast it.
    for (std::thread& worker : workers)
        worker.join();
    if (progress)
        progress(queue.done.load(), total);
    // A stop raised after the last pass was done leaves a complete result, which is not marked as
    // stopped.
    result.stopped = stop && stop->load() && queue.done.load() < total;
    if (queue.failed)
        result.error = "a pass gave no scores: the network library could not create its network";
    result.computed = queue.done.load() - fromCache;
    // Only a complete run is stored: after a stop or a failure, some queued jobs have no ticket,
    // and their untouched entries would be cached as if computed.
    if (plan.cache && !result.stopped && result.error.empty())
        for (const std::int64_t job : queue.jobs) {
            const std::size_t slot = static_cast<std::size_t>(job / backtest::passesPerDraw);
            const int passNumber = static_cast<int>(job % backtest::passesPerDraw);
            const std::size_t target = plan.firstTarget + slot;
            plan.cache->Add(plan.seed, history[target].issue, passNumber, drawsBefore(history, target),
                            result.predictions[slot][passNumber]);
        }
    return result;
}
