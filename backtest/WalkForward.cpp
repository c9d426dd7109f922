/*
 * Replays predictions over past draws on several threads. A range of issues is first turned into
 * history indices that have enough draws before them. Workers then take job numbers from a shared
 * atomic counter, and each number fixes the target, the pass and the seed, so scheduling does not
 * affect which inputs a pass gets. Meanwhile the calling thread waits, reports progress and joins
 * the workers before it reads the outcome. A stop request or a failed pass keeps further jobs from
 * being started.
 */
#include "backtest/WalkForward.h"

#include "backtest/SeededRandom.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The history as the program would have had it the day before the target: the draws before it,
// newest first, as many as one pass reads.
std::vector<DrawRecord> drawsBefore(const std::vector<CBacktestDraw>& history, std::size_t target)
{
    // `target` must be at least drawsPerPass, or the unsigned index below wraps around. History
    // runs oldest to newest, so counting back from the target puts the newest draw first.
    std::vector<DrawRecord> draws;
    draws.reserve(predictor::drawsPerPass);
    for (std::size_t back = 1; back <= predictor::drawsPerPass; ++back)
        draws.push_back(history[target - back].numbers);
    return draws;
}

// The work shared by the threads: the next pass to take, and what is done.
struct CPassQueue {
    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    // Workers that have not yet left runPasses; guarded by `mutex` while workers exist, unlike the
    // atomics above.
    int running = 0;
};

void runPasses(const std::vector<CBacktestDraw>& history, const CWalkForwardPlan& plan,
               const BacktestPass& pass, const std::atomic<bool>* stop, CPassQueue& queue,
               CWalkForwardResult& result)
{
    const std::int64_t total = static_cast<std::int64_t>(result.predictions.size()) * backtest::passesPerDraw;
    while (!(stop && stop->load()) && !queue.failed.load()) {
        // The atomic increment hands each job number to one thread. The counter may run past
        // `total`, once for each worker that finds nothing left.
        const std::int64_t job = queue.next.fetch_add(1);
        if (job >= total)
            break;
        // Jobs are numbered draw by draw: with five passes per draw, job 13 is pass 3 of slot 2.
        const std::size_t slot = static_cast<std::size_t>(job / backtest::passesPerDraw);
        const int passNumber = static_cast<int>(job % backtest::passesPerDraw);
        const std::size_t target = plan.firstTarget + slot;
        std::optional<DrawScores> scores;
        try {
            scores =
                pass(drawsBefore(history, target), passSeed(plan.seed, history[target].issue, passNumber));
        } catch (...) {
            // Out of memory at worst: counted as a pass without scores.
        }
        if (!scores) {
            // The other workers see this before taking their next job; passes already under way
            // still finish.
            queue.failed = true;
            break;
        }
        // Each slot is written by the one thread that took its job.
        result.predictions[slot][passNumber] = selectNumbers(*scores);
        queue.done.fetch_add(1);
    }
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
                 CWalkForwardPlan& plan, std::string& problem)
{
    // `plan` keeps only the two ends, and every index between them is run, so the history must be
    // in ascending order of issue.
    bool any = false;
    for (std::size_t i = predictor::drawsPerPass; i < history.size(); ++i) {
        const std::int32_t issue = history[i].issue;
        if ((from && issue < from) || (to && issue > to))
            continue;
        if (!any)
            plan.firstTarget = i;
        plan.lastTarget = i;
        any = true;
    }
    if (!any)
        problem = history.size() <= predictor::drawsPerPass
                      ? "the history holds " + std::to_string(history.size()) +
                            " draws; a backtest needs at least 38 (37 before the first target)"
                      : "no draw of the range has 37 draws before it";
    return any;
}

CWalkForwardResult runWalkForward(const std::vector<CBacktestDraw>& history, const CWalkForwardPlan& plan,
                                  const BacktestPass& pass, const std::atomic<bool>* stop,
                                  const WalkForwardProgress& progress)
{
    CWalkForwardResult result;
    // Sized before any worker starts, because the workers write into the slots without a lock and
    // a later resize would move them. Targets 37 to 40 make four slots.
    result.predictions.resize(plan.lastTarget - plan.firstTarget + 1);
    const std::int64_t total = static_cast<std::int64_t>(result.predictions.size()) * backtest::passesPerDraw;
    CPassQueue queue;
    const int threads = std::max(1, plan.threads);
    std::vector<std::thread> workers;
    // Set to the full number before the first start, since a quick worker may count itself out
    // while others are still being created.
    queue.running = threads;
    for (int i = 0; i < threads; ++i) {
        try {
            workers.emplace_back(runPasses, std::cref(history), std::cref(plan), std::cref(pass), stop,
                                 std::ref(queue), std::ref(result));
        } catch (const std::system_error&) {
            const std::lock_guard<std::mutex> lock(queue.mutex);
            // Takes off the threads that never started: if 8 were wanted and creating the one at i
            // = 5 fails, 3 are subtracted and 5 remain.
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
            // The timeout sets the pace of the progress calls. `running` is checked again under
            // the lock, so a spurious wake-up, or a notification sent during a progress call, does
            // no harm.
            queue.finished.wait_for(lock, std::chrono::milliseconds(200));
            if (progress && queue.running > 0) {
                // Released during the callback so that a slow one does not hold up workers that
                // want to count themselves out.
                lock.unlock();
                progress(queue.done.load(), total);
                lock.lock();
            }
        }
    }
    // Workers hold references to `queue` and `result`, so they must have ended before this
    // function returns.
    for (std::thread& worker : workers)
        worker.join();
    if (progress)
        progress(queue.done.load(), total);
    // A stop raised after the last pass was done leaves a complete result, which is not marked as
    // stopped.
    result.stopped = stop && stop->load() && queue.done.load() < total;
    if (queue.failed)
        result.error = "a pass gave no scores: the network library could not create its network";
    return result;
}
