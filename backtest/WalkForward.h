// The walk-forward: for each target draw, the five passes of one prediction request, each given
// exactly the 37 draws before the target (newest first, as the program would have had them the
// day before) and never anything from the target on.
#pragma once

#include "backtest/BacktestHistory.h"
#include "backtest/BacktestReport.h"
#include "predict/NumberSelection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One pass: the draws it may see (newest first) and the library seed for its initial weights.
// Called from several threads at once.
using BacktestPass =
    std::function<std::optional<DrawScores>(const std::vector<DrawRecord>& draws, unsigned int seed)>;

// The program's own pass: scoreNextDraw with the seed.
BacktestPass predictorPass();

class CTicketCache;

struct CWalkForwardPlan {
    std::size_t firstTarget = 0; // indices into the history, both included
    std::size_t lastTarget = 0;
    std::uint64_t seed = 0;
    int threads = 1;
    CTicketCache* cache = nullptr; // tickets found there are not computed; new ones are added
};

// The draws of history in [from, to] (issues yyyynnn, 0 for open) that have 37 draws before
// them; false with a reason when none is left (a --from past the newest draw names it). When
// `from` lies before the first draw with 37 before it, `note` says where the run starts.
bool planTargets(const std::vector<CBacktestDraw>& history, std::int32_t from, std::int32_t to,
                 CWalkForwardPlan& plan, std::string& problem, std::string* note = nullptr);

// Narrows the plan to part `shard` (1 to `shards`) of its targets: consecutive runs of draws
// of nearly equal length, the earlier parts one draw longer; false when the part has no draw.
bool planShard(CWalkForwardPlan& plan, int shard, int shards);

struct CWalkForwardResult {
    // Per target draw, in order, the five predictions of its request.
    std::vector<std::array<CSelectedNumbers, backtest::passesPerDraw>> predictions;
    std::int64_t computed = 0; // passes run, not found in the cache
    bool stopped = false;      // `stop` was raised: the result is incomplete
    std::string error;         // a pass gave no scores: the result is incomplete
};

// Progress for the caller's thread: passes done and passes in all. Called about five times a
// second and once at the end.
using WalkForwardProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Runs every pass on `plan.threads` threads. The result is the same for any thread count. When
// `stop` becomes true, no new pass starts and the call returns once the running ones end.
CWalkForwardResult runWalkForward(const std::vector<CBacktestDraw>& history, const CWalkForwardPlan& plan,
                                  const BacktestPass& pass, const std::atomic<bool>* stop = nullptr,
                                  const WalkForwardProgress& progress = {});
