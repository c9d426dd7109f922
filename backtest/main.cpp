// quorvel-backtest: the walk-forward backtest of the predictor on the real draw history.
#include "backtest/BacktestFigures.h"
#include "backtest/BacktestOptions.h"
#include "backtest/ReportJson.h"
#include "backtest/ReportSvg.h"
#include "backtest/ReportText.h"
#include "backtest/TicketCache.h"
#include "core/CommandArguments.h"
#include "core/UsableCpus.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// The shell's convention for a process ended by Ctrl-C: 128 plus signal number 2.
constexpr int exitStopped = 130;

// Raised by the waiting thread; the walk-forward workers read it between passes, and run checks it
// after each longer step.
std::atomic<bool> stopRequested{false};
// Set by main once run has returned. It tells the waiting thread that a wake-up is not a request
// to stop, or that its countdown can end.
std::atomic<bool> finished{false};

// Ctrl-C: the passes stop starting and the run ends without a report. A pass cannot be cut
// short, so should the running ones take longer than a few seconds, the process ends anyway;
// reports are written whole or not at all, so that too leaves no half report.
void waitForStop(sigset_t set)
{
    int signal = 0;
    // The signals are blocked in every thread, so they are collected here instead of interrupting
    // one. This is ordinary thread code, free of the limits on signal handlers.
    sigwait(&set, &signal);
    if (finished)
        return;
    stopRequested = true;
    // 50 waits of 100 ms give the run about 5 seconds to end by itself.
    for (int waited = 0; waited < 50 && !finished; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!finished) {
        std::fputs("\nquorvel-backtest: stopped; no report written\n", stderr);
        // Skips destructors and exit handlers, which could otherwise clash with passes that are
        // still running.
        std::_Exit(exitStopped);
    }
}

// Writes beside the target and renames, so a reader never finds half a file.
bool writeWhole(const std::string& path, const std::string& text)
{
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        // Also catches a failed open or write, as stream errors stick. The block around the stream
        // closes it before the rename.
        if (!out.flush()) {
            std::remove(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

std::string duration(double seconds)
{
    // Rounded before the split, so 59.6 becomes 60 and reads "1 min 00 s", not "60 s".
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 60)
        std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld s", s);
    return text;
}

// "draws 120 of 3456, 14.2 passes/s, about 3 min 20 s left", redrawn in place.
WalkForwardProgress progressLine()
{
    // Without a terminal the function is empty, and runWalkForward then makes no progress calls; a
    // log gets no control sequences.
    if (!isatty(STDERR_FILENO))
        return {};
    // Copied into the function returned, so the clock starts here and each call of progressLine
    // times its own run.
    const auto start = std::chrono::steady_clock::now();
    return [start](std::int64_t done, std::int64_t total) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        std::string left = rate > 0 ? "about " + duration(static_cast<double>(total - done) / rate) + " left"
                                    : "time left not known yet";
        // Returns to the start of the line and erases it, with no line break, so each update
        // replaces the last.
        std::fprintf(stderr, "\r\033[Kdraws %lld of %lld, %.1f passes/s, %s",
                     static_cast<long long>(done / backtest::passesPerDraw),
                     static_cast<long long>(total / backtest::passesPerDraw), rate, left.c_str());
        // Clears the finished line for whatever is printed next. A stopped run does not get here
        // with done equal to total, which is why its message in run begins with a line break.
        if (done == total)
            std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    };
}

// A database, when named, takes the place of the history files. Problems are printed but do not
// end the run; only history.error does, and checking it is left to the caller.
CBacktestHistory loadHistory(const CBacktestOptions& options)
{
    CBacktestHistory history = options.database.empty() ? readHistoryFiles(options.historyFiles)
                                                        : readHistoryDatabase(options.database);
    for (const std::string& problem : history.problems)
        std::cerr << problem << '\n';
    return history;
}

// Writes the report's files and prints its table; the exit status.
int present(const CBacktestOptions& options, const CBacktestReport& report)
{
    if (!options.jsonFile.empty() && !writeWhole(options.jsonFile, reportToJson(report))) {
        std::cerr << "quorvel-backtest: cannot write " << options.jsonFile << '\n';
        return 1;
    }
    if (!options.svgFile.empty() &&
        !writeWhole(options.svgFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + reportSvg(report))) {
        std::cerr << "quorvel-backtest: cannot write " << options.svgFile << '\n';
        return 1;
    }
    std::cout << reportTable(report) << std::flush;
    return 0;
}

std::optional<CBacktestReport> readReport(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string problem = "cannot be read";
    // Reading through buffer iterators leaves the stream's state alone, so this tests whether the
    // file was opened. If it was not, problem keeps its first text.
    std::optional<CBacktestReport> report = in ? reportFromJson(text, &problem, true) : std::nullopt;
    if (!report)
        std::cerr << "quorvel-backtest: " << path << ": " << problem << '\n';
    return report;
}

int showSaved(const CBacktestOptions& options)
{
    const std::optional<CBacktestReport> report = readReport(options.reportFile);
    return report ? present(options, *report) : 1;
}

int threadsOf(const CBacktestOptions& options)
{
    // 0 threads means one for each usable CPU.
    return options.threads > 0 ? options.threads : static_cast<int>(usableCpus());
}

// The parts of one sharded run, put together: the report one run over the whole range gives.
int mergeParts(const CBacktestOptions& options)
{
    std::vector<CBacktestReport> parts;
    for (const std::string& path : options.mergeParts) {
        std::optional<CBacktestReport> part = readReport(path);
        if (!part)
            return 1;
        // Shard 0 marks a report of a whole run. The targets are needed too, since the merged
        // figures are computed from them.
        if (part->part.shard == 0 || part->targets.empty()) {
            std::cerr << "quorvel-backtest: " << path << " is not a part written with --shard\n";
            return 1;
        }
        parts.push_back(std::move(*part));
    }
    // Sorted by shard, so the parts can be named in any order and their targets join up in the
    // order of the draws.
    std::sort(parts.begin(), parts.end(),
              [](const CBacktestReport& a, const CBacktestReport& b) { return a.part.shard < b.part.shard; });
    const CBacktestReport& first = parts.front();
    CFiguresInput input;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const CBacktestReport& part = parts[i];
        // These fields must agree, or the parts would not add up to one run: same seed, version,
        // command, history size, shard count and whole range.
        if (part.seed != first.seed || part.version != first.version || part.command != first.command ||
            part.historyDraws != first.historyDraws || part.part.shards != first.part.shards ||
            part.part.wholeFirstIssue != first.part.wholeFirstIssue ||
            part.part.wholeLastIssue != first.part.wholeLastIssue ||
            part.part.wholeDraws != first.part.wholeDraws) {
            std::cerr << "quorvel-backtest: the parts come from different runs (" << part.command << ")\n";
            return 1;
        }
        // After sorting, the part at index i must be shard i + 1; a gap or a repeat breaks this.
        if (part.part.shard != static_cast<int>(i) + 1) {
            std::cerr << "quorvel-backtest: part " << i + 1 << " of " << first.part.shards
                      << (part.part.shard == static_cast<int>(i) ? " is given twice" : " is missing") << '\n';
            return 1;
        }
        input.targets.insert(input.targets.end(), part.targets.begin(), part.targets.end());
    }
    // The loop cannot see parts missing at the end: 1 and 2 of 3 pass it and fail here, as 2 is
    // not 3. The number of targets and the first and last issue must also match the whole range
    // noted in each part.
    if (static_cast<int>(parts.size()) != first.part.shards ||
        static_cast<std::int64_t>(input.targets.size()) != first.part.wholeDraws ||
        input.targets.front().issue != first.part.wholeFirstIssue ||
        input.targets.back().issue != first.part.wholeLastIssue) {
        std::cerr << "quorvel-backtest: " << parts.size() << " of " << first.part.shards
                  << " parts given; all are needed\n";
        return 1;
    }
    // The figures are worked out again from all the targets, not combined from those of the parts.
    input.seed = first.seed;
    input.version = first.version;
    input.command = first.command;
    input.historyDraws = first.historyDraws;
    input.threads = threadsOf(options);
    return present(options, backtestFigures(input));
}

// Merging comes before showing a saved report, and both before a new run; these two return without
// reading the history. A new run goes from history to plan, shard, cache, one walk per seed and
// finally the output.
int run(const CBacktestOptions& options)
{
    // Checked first, so that a path that cannot be written is refused before the long computation
    // and not after it.
    for (const std::string* path : {&options.jsonFile, &options.svgFile})
        if (!path->empty())
            if (const std::string problem = outputProblem(*path); !problem.empty())
                return refuseCommandLine("quorvel-backtest", "cannot write " + *path + ": " + problem,
                                         std::cerr);
    if (options.merge)
        return mergeParts(options);
    if (!options.reportFile.empty())
        return showSaved(options);
    const CBacktestHistory history = loadHistory(options);
    if (!history.error.empty()) {
        std::cerr << "quorvel-backtest: " << history.error << '\n';
        return 1;
    }
    CWalkForwardPlan plan;
    std::string problem, note;
    if (!planTargets(history.draws, options.from, options.to, plan, problem, &note)) {
        std::cerr << "quorvel-backtest: " << problem << '\n';
        return 1;
    }
    // Only a remark on where the run starts; the run goes on.
    if (!note.empty())
        std::cerr << "quorvel-backtest: " << note << '\n';
    CFiguresInput input;
    input.version = QUORVEL_VERSION;
    // Built while the plan still spans the whole range. planShard narrows it further down, and
    // mergeParts insists on the same command in every part.
    input.command = reproducingCommand(options, history.draws[plan.firstTarget].issue,
                                       history.draws[plan.lastTarget].issue);
    input.historyDraws = static_cast<std::int64_t>(history.draws.size());
    if (options.shard) {
        // The whole range, noted before planShard overwrites the plan's ends; mergeParts checks
        // the parts against it.
        input.part = {options.shard, options.shards, history.draws[plan.firstTarget].issue,
                      history.draws[plan.lastTarget].issue,
                      static_cast<std::int64_t>(plan.lastTarget - plan.firstTarget + 1)};
        if (!planShard(plan, options.shard, options.shards)) {
            std::cerr << "quorvel-backtest: part " << options.shard << " of " << options.shards
                      << " holds no draw: the range has only " << input.part.wholeDraws << '\n';
            return 1;
        }
    }
    plan.threads = input.threads = threadsOf(options);
    std::optional<CTicketCache> cache;
    // An empty folder means there is nowhere to keep a cache, and the run computes everything.
    if (options.useCache && !CTicketCache::DefaultFolder().empty()) {
        cache.emplace(CTicketCache::DefaultFolder());
        // Points into the optional above, which therefore has to stay filled until the last walk
        // is over.
        plan.cache = &*cache;
    }
    const std::vector<std::uint64_t> seeds =
        options.seeds.empty() ? std::vector{options.seed} : options.seeds;
    std::optional<CBacktestReport> report;
    std::vector<CSeedFigures> seedList;
    std::int64_t computed = 0, passes = 0;
    for (const std::uint64_t seed : seeds) {
        plan.seed = seed;
        const CWalkForwardResult walk =
            runWalkForward(history.draws, plan, predictorPass(), &stopRequested, progressLine());
        // The second test catches a stop raised after the last pass, which the walk itself does
        // not count as stopped.
        if (walk.stopped || stopRequested) {
            std::cerr << "\nquorvel-backtest: stopped; no report written\n";
            return exitStopped;
        }
        if (!walk.error.empty()) {
            std::cerr << "quorvel-backtest: " << walk.error << "; no report written\n";
            return 1;
        }
        computed += walk.computed;
        passes += static_cast<std::int64_t>(walk.predictions.size()) * backtest::passesPerDraw;
        input.seed = seed;
        input.targets = walkTargets(history.draws, plan, walk);
        CBacktestReport figures = backtestFigures(input);
        // Taken before the report is moved from below.
        seedList.push_back(seedFigures(figures));
        // The first seed's report is the one presented; later seeds add only their entry in
        // seedList.
        if (!report)
            report = std::move(figures);
        // A stop may also have come while the figures were being computed.
        if (stopRequested) {
            std::cerr << "quorvel-backtest: stopped; no report written\n";
            return exitStopped;
        }
    }
    if (seeds.size() > 1)
        report->seeds = seedList;
    // A stopped or failed walk has returned before this, so the cache file is written only when
    // every seed is complete. A failed Save costs the next run time, not this run its report, so
    // it is printed and the run goes on.
    if (cache) {
        std::string cacheProblem;
        if (!cache->Save(cacheProblem))
            std::cerr << "quorvel-backtest: " << cacheProblem << '\n';
        std::cerr << "quorvel-backtest: " << computed << " of " << passes << " passes computed, "
                  << passes - computed << " from the ticket cache " << cache->Path() << '\n';
    }
    // The list of seeds has at least one entry, so report is set here.
    return present(options, *report);
}

} // namespace

int main(int argc, char** argv)
{
    const CBacktestOptions options = parseBacktestOptions(argc, argv);
    // Help and version are answered before the error is looked at, so they work even beside a
    // faulty option.
    if (options.help) {
        std::cout << backtestUsage();
        return 0;
    }
    if (options.version) {
        std::cout << versionLine("quorvel-backtest") << '\n';
        return 0;
    }
    if (!options.error.empty())
        return refuseCommandLine("quorvel-backtest", options.error, std::cerr);
    // Every thread starts with the stop signals blocked; one thread waits for them.
    const sigset_t set = stopSignals();
    // Must come before any thread is created, since new threads inherit the mask; one started
    // earlier could be hit by the signal and end the process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread waiter(waitForStop, set);
    const int status = run(options);
    // Set before the signal is sent: woken with finished still false, the waiting thread would
    // take it for a real stop.
    finished = true;
    // Wakes the thread from sigwait when no stop ever came, so that join can return. If it is
    // already counting down, it sees finished within about 100 ms.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return status;
}
