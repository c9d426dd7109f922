// quorvel-backtest: the walk-forward backtest of the predictor on the real draw history.
#include "backtest/BacktestFigures.h"
#include "backtest/BacktestOptions.h"
#include "backtest/ReportJson.h"
#include "backtest/ReportSvg.h"
#include "backtest/ReportText.h"
#include "core/CommandArguments.h"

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

constexpr int exitStopped = 130;

std::atomic<bool> stopRequested{false};
std::atomic<bool> finished{false};

// Ctrl-C: the passes stop starting and the run ends without a report. A pass cannot be cut
// short, so should the running ones take longer than a few seconds, the process ends anyway;
// reports are written whole or not at all, so that too leaves no half report.
void waitForStop(sigset_t set)
{
    int signal = 0;
    sigwait(&set, &signal);
    if (finished)
        return;
    stopRequested = true;
    for (int waited = 0; waited < 50 && !finished; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!finished) {
        std::fputs("\nquorvel-backtest: stopped; no report written\n", stderr);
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
    if (!isatty(STDERR_FILENO))
        return {};
    const auto start = std::chrono::steady_clock::now();
    return [start](std::int64_t done, std::int64_t total) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        std::string left = rate > 0 ? "about " + duration(static_cast<double>(total - done) / rate) + " left"
                                    : "time left not known yet";
        std::fprintf(stderr, "\r\033[Kdraws %lld of %lld, %.1f passes/s, %s",
                     static_cast<long long>(done / backtest::passesPerDraw),
                     static_cast<long long>(total / backtest::passesPerDraw), rate, left.c_str());
        if (done == total)
            std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    };
}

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

int showSaved(const CBacktestOptions& options)
{
    std::ifstream in(options.reportFile, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string problem = "cannot be read";
    const std::optional<CBacktestReport> report = in ? reportFromJson(text, &problem) : std::nullopt;
    if (!report) {
        std::cerr << "quorvel-backtest: " << options.reportFile << ": " << problem << '\n';
        return 1;
    }
    return present(options, *report);
}

int run(const CBacktestOptions& options)
{
    if (!options.reportFile.empty())
        return showSaved(options);
    const CBacktestHistory history = loadHistory(options);
    if (!history.error.empty()) {
        std::cerr << "quorvel-backtest: " << history.error << '\n';
        return 1;
    }
    CWalkForwardPlan plan;
    std::string problem;
    if (!planTargets(history.draws, options.from, options.to, plan, problem)) {
        std::cerr << "quorvel-backtest: " << problem << '\n';
        return 1;
    }
    plan.seed = options.seed;
    plan.threads = options.threads > 0 ? options.threads
                                       : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const CWalkForwardResult walk =
        runWalkForward(history.draws, plan, predictorPass(), &stopRequested, progressLine());
    if (walk.stopped || stopRequested) {
        std::cerr << "\nquorvel-backtest: stopped; no report written\n";
        return exitStopped;
    }
    if (!walk.error.empty()) {
        std::cerr << "quorvel-backtest: " << walk.error << "; no report written\n";
        return 1;
    }
    CFiguresInput input;
    input.history = &history.draws;
    input.plan = plan;
    input.walk = &walk;
    input.version = QUORVEL_VERSION;
    input.command = reproducingCommand(options, history.draws[plan.firstTarget].issue,
                                       history.draws[plan.lastTarget].issue);
    const CBacktestReport report = backtestFigures(input);
    if (stopRequested) {
        std::cerr << "quorvel-backtest: stopped; no report written\n";
        return exitStopped;
    }
    return present(options, report);
}

} // namespace

int main(int argc, char** argv)
{
    const CBacktestOptions options = parseBacktestOptions(argc, argv);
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
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread waiter(waitForStop, set);
    const int status = run(options);
    finished = true;
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return status;
}
