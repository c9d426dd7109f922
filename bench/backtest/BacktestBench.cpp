// Passes per second of the walk-forward with 1, 2, 4, 8 threads and one per CPU this process
// may run on (its affinity mask: taskset, a container's CPU set), and the scaling efficiency:
// passes/s at N over N times passes/s at 1 of the same round; the full run's wall time on all
// those CPUs from that rate (or measured, with "full"); and a run after one new draw: the ticket
// cache read, the new draw's five passes, the figures with their 9 999 null runs and the JSON
// written.
//
// Every thread count runs exactly the same passes (the same target draws of the real history,
// the same seed), so they do the same work and only the schedule differs. The thread counts take
// turns in rounds (1, 2, 4, 8, all; then again), so a change in the machine's load falls on all
// of them; each figure is printed as min / median / max over the rounds. The machine may be
// shared: the load average is printed before and after.
//
//   quorvel_backtest_bench [draws [rounds]] [full]
//       (default 24 target draws, 120 passes per thread count and round; 3 rounds)
#include "backtest/BacktestFigures.h"
#include "backtest/BacktestHistory.h"
#include "backtest/ReportJson.h"
#include "backtest/TicketCache.h"
#include "backtest/WalkForward.h"
#include "core/UsableCpus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

struct CSpread {
    double min = 0, median = 0, max = 0;
};

CSpread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.back()};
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
    std::vector<unsigned long> numbers;
    bool measureFull = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "full")
            measureFull = true;
        else
            numbers.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    const std::size_t draws = numbers.size() > 0 ? numbers[0] : 24;
    const std::size_t rounds = numbers.size() > 1 ? std::max(1ul, numbers[1]) : 3;
    const std::string folder = QUORVEL_SHARED_DATA_DIR;
    const std::vector<std::string> files = {folder + "/ssq-history-2003-2024-with-prizes.txt",
                                            folder + "/ssq-history-2003-2026.json"};
    const CBacktestHistory history = readHistoryFiles(files);
    if (!history.error.empty() || history.draws.size() < 37 + draws || draws == 0) {
        std::printf("quorvel_backtest_bench: needs the shared draw history (%s)\n", history.error.c_str());
        return 0;
    }
    const unsigned int all = usableCpus();
    std::printf(
        "backtest passes per second: %zu target draws, %zu passes per thread count and round, %zu rounds\n",
        draws, draws * backtest::passesPerDraw, rounds);
    std::printf("logical cores %u (this process may use %u), physical cores %u, load average before: %s\n",
                std::thread::hardware_concurrency(), all, physicalCores(), loadAverage().c_str());

    CWalkForwardPlan plan;
    plan.firstTarget = history.draws.size() - draws; // the newest draws
    plan.lastTarget = history.draws.size() - 1;
    plan.seed = 1;
    std::set<unsigned int> counts;
    for (unsigned int threads : {1u, 2u, 4u, 8u, all})
        if (threads <= all)
            counts.insert(threads); // more threads than usable CPUs would only measure their sharing
    std::map<unsigned int, std::vector<double>> seconds, rates, efficiencies;
    for (std::size_t round = 0; round < rounds; ++round) {
        double single = 0;
        for (unsigned int threads : counts) {
            plan.threads = static_cast<int>(threads);
            const auto start = std::chrono::steady_clock::now();
            const CWalkForwardResult result = runWalkForward(history.draws, plan, predictorPass());
            const double taken = secondsSince(start);
            if (!result.error.empty()) {
                std::printf("%u threads failed: %s\n", threads, result.error.c_str());
                return 0;
            }
            const double rate = static_cast<double>(draws * backtest::passesPerDraw) / taken;
            if (threads == 1)
                single = rate;
            seconds[threads].push_back(taken);
            rates[threads].push_back(rate);
            efficiencies[threads].push_back(rate / (threads * single));
        }
        std::printf("round %zu of %zu done\n", round + 1, rounds);
        std::fflush(stdout);
    }
    std::printf("min / median / max over the rounds (efficiency: passes/s at N / (N x passes/s at 1) "
                "of the same round)\n");
    std::printf("%8s %26s %29s %20s\n", "threads", "seconds", "passes/s", "efficiency");
    for (unsigned int threads : counts) {
        const CSpread s = spreadOf(seconds[threads]), r = spreadOf(rates[threads]),
                      e = spreadOf(efficiencies[threads]);
        std::printf("%8u %8.2f %8.2f %8.2f %9.2f %9.2f %9.2f %6.2f %6.2f %6.2f\n", threads, s.min, s.median,
                    s.max, r.min, r.median, r.max, e.min, e.median, e.max);
    }
    const double allRate = spreadOf(rates[all]).median;
    const double fullPasses = static_cast<double>(history.draws.size() - 37) * backtest::passesPerDraw;
    std::printf("load average after: %s\n", loadAverage().c_str());
    std::printf("full walk-forward (%.0f passes) at %u threads: about %.0f s from the median rate above\n",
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
