// The ticket cache: a second run of the same range computes no pass, one new draw computes its
// five, a corrected draw makes the tickets that saw it computed again and is scored again.
#include "backtest/TicketCache.h"
#include "BacktestFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace {

struct CCachedRun {
    CWalkForwardResult walk;
    std::int64_t passesRun = 0; // calls of the pass
    CBacktestReport report;
};

// A run over the whole history with a cache read from and saved to `folder`, as the tool does.
CCachedRun cachedRun(const std::vector<CBacktestDraw>& history, const std::string& folder)
{
    CTicketCache cache(folder);
    CWalkForwardPlan plan;
    std::string problem;
    EXPECT_TRUE(planTargets(history, 0, 0, plan, problem)) << problem;
    plan.seed = 6;
    plan.threads = 3;
    plan.cache = &cache;
    std::atomic<std::int64_t> calls{0};
    CCachedRun run;
    run.walk =
        runWalkForward(history, plan, [&calls](const std::vector<DrawRecord>& draws, unsigned int seed) {
            ++calls;
            return weightedPass(draws, seed);
        });
    run.passesRun = calls.load();
    EXPECT_TRUE(cache.Save(problem)) << problem;
    run.report = backtestFigures(figuresInput(walkTargets(history, plan, run.walk), 6, 0));
    return run;
}

TEST(TicketCache, OnlyWhatIsNewOrChangedIsComputed)
{
    const CTempFolder folder;
    std::vector<CBacktestDraw> history = generatedHistory(120, 41);
    std::vector<CBacktestDraw> shorter(history.begin(), history.end() - 1);

    const CCachedRun first = cachedRun(shorter, folder.File("cache"));
    EXPECT_EQ(first.passesRun, 82 * 5);
    EXPECT_EQ(first.walk.computed, 82 * 5);
    const CCachedRun again = cachedRun(shorter, folder.File("cache"));
    EXPECT_EQ(again.passesRun, 0) << "the same range again";
    EXPECT_EQ(again.walk.computed, 0);
    EXPECT_EQ(again.report.targets, first.report.targets) << "cached tickets are the computed ones";

    const CCachedRun newDraw = cachedRun(history, folder.File("cache"));
    EXPECT_EQ(newDraw.passesRun, 5) << "one new draw: its five passes";

    // A corrected draw: the 37 targets after it saw it and are computed again; its own tickets
    // did not see it and stay, but are scored against its new numbers.
    constexpr std::size_t corrected = 60;
    std::vector<CBacktestDraw> fixed = history;
    fixed[corrected].numbers[record::drawBlue] = fixed[corrected].numbers[record::drawBlue] % 16 + 1;
    const CCachedRun afterFix = cachedRun(fixed, folder.File("cache"));
    EXPECT_EQ(afterFix.passesRun, 37 * 5);
    const std::size_t slot = corrected - 37;
    EXPECT_EQ(afterFix.report.targets[slot].predictor, newDraw.report.targets[slot].predictor);
    EXPECT_EQ(afterFix.report.targets[slot].draw.blue, fixed[corrected].numbers[record::drawBlue]);
    EXPECT_NE(afterFix.report.targets[slot].draw, newDraw.report.targets[slot].draw);
}

TEST(TicketCache, ABadLineOrAnotherFileIsNoTicket)
{
    const CTempFolder folder;
    const std::vector<DrawRecord> given(37, DrawRecord{24001, 1, 2, 3, 4, 5, 6, 7});
    {
        CTicketCache cache(folder.File("cache"));
        cache.Add(1, 2024038, 0, given, {{1, 2, 3, 4, 5, 6}, 7});
        cache.Add(1, 2024038, 1, given, {{3, 8, 13, 21, 22, 30}, 16});
        std::string problem;
        ASSERT_TRUE(cache.Save(problem)) << problem;
    }
    CTicketCache read(folder.File("cache"));
    EXPECT_EQ(read.Size(), 2u);
    ASSERT_TRUE(read.Find(1, 2024038, 1, given));
    EXPECT_EQ(read.Find(1, 2024038, 1, given)->blue, 16);
    EXPECT_FALSE(read.Find(2, 2024038, 1, given)) << "another seed";
    EXPECT_FALSE(read.Find(1, 2024039, 1, given)) << "another target";
    std::vector<DrawRecord> changed = given;
    changed[36][3] = 9;
    EXPECT_FALSE(read.Find(1, 2024038, 1, changed)) << "other draws before it";

    std::string text;
    {
        std::ifstream in(read.Path());
        std::getline(in, text);
        std::string line;
        while (std::getline(in, line))
            text += "\n" + line.substr(0, line.rfind(' ')) + " 99"; // a blue out of range
    }
    std::ofstream(read.Path(), std::ios::trunc) << text << "\nnot a line at all\n";
    EXPECT_EQ(CTicketCache(folder.File("cache")).Size(), 0u);
    std::ofstream(read.Path(), std::ios::trunc) << "some other file\n";
    EXPECT_EQ(CTicketCache(folder.File("cache")).Size(), 0u);
}

} // namespace
