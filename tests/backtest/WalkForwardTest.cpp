// The walk-forward gives each pass exactly the 37 draws before its target, newest first.
#include "BacktestFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

namespace {

// A pass seam that records what each pass was given, keyed by the target it was for (the
// draw after the newest one given).
class CRecordingPass {
public:
    // The returned closure holds this object's address, so the recorder must outlive the run that
    // calls it.
    BacktestPass Pass()
    {
        return [this](const std::vector<DrawRecord>& draws, unsigned int seed) {
            {
                // Passes may run on several threads, and the map must change under one of them at
                // a time. The inner block releases the lock before the scoring, so the passes can
                // still overlap there.
                const std::lock_guard<std::mutex> lock(mutex);
                // The draws come newest first, so front() is the newest and its element 0 the
                // issue number. This needs at least one draw.
                given[draws.front()[0]].push_back(draws);
            }
            return weightedPass(draws, seed);
        };
    }
    std::map<std::int32_t, std::vector<std::vector<DrawRecord>>> given; // by newest issue given
    // Guards the map during a run; a test reads the map without it once the run has returned.
    std::mutex mutex;
};

// Plans with both ends of the range open (0, 0), then runs every target that has enough draws
// before it. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
// value.
CWalkForwardResult walk(const std::vector<CBacktestDraw>& history, const BacktestPass& pass, int threads,
                        std::uint64_t seed = 3)
{
    CWalkForwardPlan plan;
    std::string problem;
    EXPECT_TRUE(planTargets(history, 0, 0, plan, problem)) << problem;
    plan.seed = seed;
    plan.threads = threads;
    return runWalkForward(history, plan, pass);
}

bool samePredictions(const CSelectedNumbers& a, const CSelectedNumbers& b)
{
    return a.reds == b.reds && a.blue == b.blue;
}

TEST(WalkForward, APassSeesExactlyThe37DrawsBeforeItsTarget)
{
    std::vector<CBacktestDraw> history = generatedHistory(100, 11);
    // The planted draws are indices 51 to 87, inside the 100 generated. The copy skips element 0,
    // so each draw keeps its own issue number, which the recorder uses as its key.
    constexpr std::size_t target = 50;
    // Planted: the target's numbers fill the 37 draws after it, so a pass that looked ahead
    // would find them everywhere.
    for (std::size_t i = target + 1; i <= target + 37; ++i)
        std::copy(history[target].numbers.begin() + 1, history[target].numbers.end(),
                  history[i].numbers.begin() + 1);

    CRecordingPass recorder;
    const CWalkForwardResult result = walk(history, recorder.Pass(), 4);
    ASSERT_TRUE(result.error.empty());
    // One slot for each target: 100 draws give 63, since the first 37 have too few before them.
    ASSERT_EQ(result.predictions.size(), history.size() - 37);

    // The newest draw a pass for index 50 may see is index 49, so its issue is the key.
    const auto& passes = recorder.given[history[target - 1].numbers[0]];
    ASSERT_EQ(passes.size(), 5u) << "one request: five passes";
    for (const std::vector<DrawRecord>& draws : passes) {
        ASSERT_EQ(draws.size(), 37u);
        // back 1 compares draws[0] with history[49], and back 37 compares draws[36] with
        // history[13].
        for (std::size_t back = 1; back <= 37; ++back)
            EXPECT_EQ(draws[back - 1], history[target - back].numbers) << back << " draws back";
    }
}

TEST(WalkForward, ChangingEverythingFromTheTargetOnChangesNothingUpToIt)
{
    const std::vector<CBacktestDraw> history = generatedHistory(90, 12);
    constexpr std::size_t target = 60;
    std::vector<CBacktestDraw> altered = history;
    const std::vector<CBacktestDraw> other = generatedHistory(90, 99);
    // Element 0 keeps its issue, so the two histories differ only in the numbers drawn.
    for (std::size_t i = target; i < altered.size(); ++i)
        altered[i].numbers = {altered[i].numbers[0], other[i].numbers[1], other[i].numbers[2],
                              other[i].numbers[3],   other[i].numbers[4], other[i].numbers[5],
                              other[i].numbers[6],   other[i].numbers[7]};

    const CWalkForwardResult before = walk(history, weightedPass, 3);
    const CWalkForwardResult after = walk(altered, weightedPass, 3);
    bool laterChanged = false;
    for (std::size_t slot = 0; slot < before.predictions.size(); ++slot)
        for (int pass = 0; pass < 5; ++pass) {
            const bool same = samePredictions(before.predictions[slot][pass], after.predictions[slot][pass]);
            // Slot s predicts index s + 37. Slot 23 is the target 60 itself, predicted from
            // indices 23 to 59 and so unchanged; slot 24 is the first whose window holds an
            // altered draw.
            if (slot + 37 <= target)
                EXPECT_TRUE(same) << "target " << slot + 37 << " pass " << pass;
            else
                laterChanged = laterChanged || !same;
        }
    EXPECT_TRUE(laterChanged) << "the alteration must reach the later targets, or the test shows nothing";
}

TEST(WalkForward, SameResultForAnyThreadCount)
{
    const std::vector<CBacktestDraw> history = generatedHistory(80, 13);
    const CWalkForwardResult one = walk(history, weightedPass, 1);
    const CWalkForwardResult many = walk(history, weightedPass, 8);
    // Must hold before the loop, which indexes both results by the same slot.
    ASSERT_EQ(one.predictions.size(), many.predictions.size());
    for (std::size_t slot = 0; slot < one.predictions.size(); ++slot)
        for (int pass = 0; pass < 5; ++pass)
            EXPECT_TRUE(samePredictions(one.predictions[slot][pass], many.predictions[slot][pass]));
}

TEST(WalkForward, EachPassHasItsOwnSeed)
{
    // A set drops duplicates, so 3 issues times 5 passes leave 15 entries only if no two seeds are
    // equal.
    std::set<unsigned int> seeds;
    for (std::int32_t issue : {2024001, 2024002, 2025001})
        for (int pass = 0; pass < 5; ++pass)
            seeds.insert(passSeed(7, issue, pass));
    EXPECT_EQ(seeds.size(), 15u);
    EXPECT_EQ(passSeed(7, 2024001, 0), passSeed(7, 2024001, 0));
    EXPECT_NE(passSeed(7, 2024001, 0), passSeed(8, 2024001, 0));
}

struct CRangeCase {
    // Issue numbers, where 0 leaves that end of the range open.
    std::int32_t from, to;
    bool planned;
    // Indices into the history, compared only when the range can be planned.
    std::size_t first, last;
    const char* says; // in the problem, or in the note of a run that starts later than asked
};

TEST(WalkForward, TheRangeIsClippedToDrawsWith37BeforeAndSaysSo)
{
    const std::vector<CBacktestDraw> history = generatedHistory(50, 14); // issues 2024001 to 2024050
    // An index is the issue less 2024001, so 2024040 to 2024045 become 39 to 44. The earliest
    // possible target is index 37, issue 2024038.
    const CRangeCase cases[] = {
        {0, 0, true, 37, 49, ""},
        {2024040, 2024045, true, 39, 44, ""},
        {2024001, 2024038, true, 37, 37, "the run starts at 2024038, the first draw with 37 draws before it"},
        {2024050, 0, true, 49, 49, ""},
        {2024001, 2024037, false, 0, 0,
         "no draw of the range has 37 draws before it; the first that has is 2024038"},
        {2024051, 0, false, 0, 0, "--from 2024051 lies after the newest draw of the history, 2024050"},
    };
    for (const CRangeCase& c : cases) {
        CWalkForwardPlan plan;
        std::string problem, note;
        EXPECT_EQ(planTargets(history, c.from, c.to, plan, problem, &note), c.planned)
            << c.from << "-" << c.to;
        if (c.planned) {
            EXPECT_EQ(plan.firstTarget, c.first);
            EXPECT_EQ(plan.lastTarget, c.last);
        }
        // A planned run's note need only begin with the expected text, while a refusal's problem
        // must match it whole.
        EXPECT_EQ(c.planned ? note.substr(0, std::string(c.says).size()) : problem, c.says) << c.from;
    }
    CWalkForwardPlan plan;
    std::string problem;
    // With 37 draws even the newest has only 36 before it, so nothing can be planned.
    EXPECT_FALSE(planTargets(generatedHistory(37, 1), 0, 0, plan, problem));
}

TEST(WalkForward, ShardsCoverTheTargetsOnceInOrder)
{
    for (const std::size_t count : {1u, 4u, 13u, 100u})
        for (const int shards : {1, 3, 4, 7}) {
            SCOPED_TRACE(std::to_string(count) + " targets in " + std::to_string(shards));
            // The index at which the next non-empty part must start; a gap or an overlap between
            // parts breaks the equality below.
            std::size_t next = 37;
            std::size_t shortest = count, longest = 0;
            for (int shard = 1; shard <= shards; ++shard) {
                // Built anew for each part, because planShard narrows the plan it is given.
                CWalkForwardPlan plan{37, 37 + count - 1};
                if (!planShard(plan, shard, shards)) {
                    // With 4 targets in 7 parts, parts 5 to 7 are the empty ones.
                    EXPECT_GT(static_cast<std::size_t>(shard), count)
                        << "only a part past the last target is empty";
                    continue;
                }
                EXPECT_EQ(plan.firstTarget, next);
                next = plan.lastTarget + 1;
                // Both ends are inclusive, hence the + 1.
                shortest = std::min(shortest, plan.lastTarget - plan.firstTarget + 1);
                longest = std::max(longest, plan.lastTarget - plan.firstTarget + 1);
            }
            EXPECT_EQ(next, 37 + count);
            // 13 targets in 4 parts must split into one part of 4 and three of 3.
            EXPECT_LE(longest - shortest, 1u);
        }
    CWalkForwardPlan plan{37, 40};
    // Parts are numbered from 1 to the number of parts, so 0 and 4 of 3 are refused.
    EXPECT_FALSE(planShard(plan, 0, 3));
    EXPECT_FALSE(planShard(plan, 4, 3));
}

TEST(WalkForward, AStopEndsTheRunEarly)
{
    const std::vector<CBacktestDraw> history = generatedHistory(200, 15);
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    const BacktestPass stopping = [&](const std::vector<DrawRecord>& draws, unsigned int seed) {
        // The atomic increment gives each call its own number, so exactly one call sees 10
        // whichever thread makes it.
        if (++passes == 10)
            stop = true;
        return weightedPass(draws, seed);
    };
    CWalkForwardPlan plan;
    std::string problem;
    ASSERT_TRUE(planTargets(history, 0, 0, plan, problem));
    plan.threads = 2;
    const CWalkForwardResult result = runWalkForward(history, plan, stopping, &stop);
    EXPECT_TRUE(result.stopped);
    // Unstopped, 163 targets with five passes each would make 815. The bound of 20 leaves room for
    // passes already under way when the flag is set.
    EXPECT_LT(passes.load(), 20);
}

TEST(WalkForward, APassWithoutScoresFailsTheRun)
{
    const std::vector<CBacktestDraw> history = generatedHistory(60, 16);
    CWalkForwardPlan plan;
    std::string problem;
    ASSERT_TRUE(planTargets(history, 0, 0, plan, problem));
    const CWalkForwardResult result =
        runWalkForward(history, plan, [](const std::vector<DrawRecord>&, unsigned int) {
            // An empty optional is how a pass reports that it has no scores; the run must turn it
            // into an error.
            return std::optional<DrawScores>();
        });
    EXPECT_FALSE(result.error.empty());
}

} // namespace
