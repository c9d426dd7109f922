// Passes per second of the walk-forward with 1, 2, 4, 8 threads and one per core, in one run,
// and the scaling efficiency: passes/s at N over N times passes/s at 1; the full run's wall time
// on all cores from that rate (or measured, with "full"); and a run after one new draw: the
// ticket cache read, the new draw's five passes, the figures with their 9 999 null runs and the
// JSON written.
//
// Every thread count runs exactly the same passes (the same target draws of the real history,
// the same seed), so they do the same work and only the schedule differs. The machine may be
// shared: the load average is printed before and after.
//
//   quorvel_backtest_bench [draws] [full]   (default 24 target draws, 120 passes per thread count)
#include "backtest/BacktestFigures.h"
#include "backtest/BacktestHistory.h"
#include "backtest/ReportJson.h"
#include "backtest/TicketCache.h"
#include "backtest/WalkForward.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Cores without their hyper-threads: distinct (physical id, core id) pairs.
unsigned int physicalCores()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::set<std::pair<std::string, std::string>> cores;
    std::string line, physical = "0";
    while (std::getline(cpuinfo, line)) {
        const std::string value =
            line.substr(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
        if (line.rfind("physical id", 0) == 0)
            physical = value;
        else if (line.rfind("core id", 0) == 0)
            cores.insert({physical, value});
    }
    return static_cast<unsigned int>(cores.size());
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Stands in for the predictor while the cache is filled: a ticket from the seed, at once.
std::optional<DrawScores> standInPass(const std::vector<DrawRecord>&, unsigned int seed)
{
    DrawScores scores{};
    for (int i = 0; i < predictor::patternSize; ++i)
        scores[i] = static_cast<float>((seed * 2654435761u + static_cast<unsigned>(i) * 40503u) % 1000u);
    return scores;
}

// A run after one new draw: every target but the newest in the cache, as the previous run left it.
void rerunAfterOneNewDraw(const std::vector<std::string>& files, unsigned int threads)
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("quorvel-backtest-bench-" + std::to_string(::getpid())))
            .string();
    const std::vector<CBacktestDraw> draws = readHistoryFiles(files).draws;
    CWalkForwardPlan plan;
    plan.firstTarget = 37;
    plan.lastTarget = draws.size() - 2;
    plan.seed = 1;
    plan.threads = static_cast<int>(threads);
    {
        CTicketCache cache(folder);
        plan.cache = &cache;
        runWalkForward(draws, plan, standInPass);
        std::string problem;
        if (!cache.Save(problem)) {
            std::printf("re-run after one new draw: %s\n", problem.c_str());
            return;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<CBacktestDraw> history = readHistoryFiles(files).draws;
    CTicketCache cache(folder);
    const double read = secondsSince(start);
    plan.cache = &cache;
    plan.lastTarget = draws.size() - 1;
    const CWalkForwardResult walk = runWalkForward(history, plan, predictorPass());
    const double walked = secondsSince(start);
    CFiguresInput input;
    input.targets = walkTargets(history, plan, walk);
    input.seed = plan.seed;
    input.historyDraws = static_cast<std::int64_t>(draws.size());
    input.threads = plan.threads;
    const std::string json = reportToJson(backtestFigures(input));
    const double total = secondsSince(start);
    std::printf("re-run after one new draw (%zu targets, %lld passes computed, %u threads): %.2f s in all "
                "(history and cache read %.2f s, passes %.2f s, figures and %zu bytes of JSON %.2f s)\n",
                input.targets.size(), static_cast<long long>(walk.computed), threads, total, read,
                walked - read, json.size(), total - walked);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t draws = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 24;
    const bool measureFull = argc > 2 && std::string(argv[2]) == "full";
    const std::string folder = QUORVEL_SHARED_DATA_DIR;
    const std::vector<std::string> files = {folder + "/ssq-history-2003-2024-with-prizes.txt",
                                            folder + "/ssq-history-2003-2026.json"};
    const CBacktestHistory history = readHistoryFiles(files);
    if (!history.error.empty() || history.draws.size() < 37 + draws || draws == 0) {
        std::printf("quorvel_backtest_bench: needs the shared draw history (%s)\n", history.error.c_str());
        return 0;
    }
    const unsigned int all = std::max(1u, std::thread::hardware_concurrency());
    std::printf("backtest passes per second: %zu target draws, %zu passes per thread count\n", draws,
                draws * backtest::passesPerDraw);
    std::printf("logical cores %u, physical cores %u, load average before: %s\n", all, physicalCores(),
                loadAverage().c_str());
    std::printf("%8s %10s %12s %12s\n", "threads", "seconds", "passes/s", "efficiency");

    CWalkForwardPlan plan;
    plan.firstTarget = history.draws.size() - draws; // the newest draws
    plan.lastTarget = history.draws.size() - 1;
    plan.seed = 1;
    double single = 0, allRate = 0;
    std::set<unsigned int> counts = {1, 2, 4, 8, all};
    for (unsigned int threads : counts) {
        plan.threads = static_cast<int>(threads);
        const auto start = std::chrono::steady_clock::now();
        const CWalkForwardResult result = runWalkForward(history.draws, plan, predictorPass());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.error.empty()) {
            std::printf("%8u failed: %s\n", threads, result.error.c_str());
            return 0;
        }
        const double rate = static_cast<double>(draws * backtest::passesPerDraw) / seconds;
        if (threads == 1)
            single = rate;
        if (threads == all)
            allRate = rate;
        std::printf("%8u %10.2f %12.2f %12.2f\n", threads, seconds, rate, rate / (threads * single));
        std::fflush(stdout);
    }
    const double fullPasses = static_cast<double>(history.draws.size() - 37) * backtest::passesPerDraw;
    std::printf("load average after: %s\n", loadAverage().c_str());
    std::printf("full walk-forward (%.0f passes) at %u threads: about %.0f s from the rate above\n",
                fullPasses, all, fullPasses / allRate);
    if (measureFull) {
        plan.firstTarget = 37;
        plan.lastTarget = history.draws.size() - 1;
        plan.threads = static_cast<int>(all);
        const auto start = std::chrono::steady_clock::now();
        runWalkForward(history.draws, plan, predictorPass());
        std::printf("full walk-forward measured at %u threads: %.0f s\n", all, secondsSince(start));
    }
    rerunAfterOneNewDraw(files, all);
    return 0;
}
