/*
 * Runs the backtest tool again when the published report ends before the store's newest draw, and
 * stores the new report. The store decides whether there is work; the tool then runs as a child
 * process, and its report and log are read back from the cache folder. A new report is stored only
 * after exit status 0 and a successful parse, so an earlier failure leaves the published one in
 * place and comes back as a log line. The call blocks until the child has ended.
 */
#include "dataserver/BacktestRefresh.h"

#include "backtest/ReportJson.h"
#include "core/IssueNumbers.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string readAll(const std::string& path)
{
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last line of a text, without its end.
std::string lastLine(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// Runs `arguments` (the program first) niced, with `environment` and standard error into
// `errors`; the exit status, -1 when it could not run or was stopped.
int runNiced(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::string& errors, const std::atomic<bool>* cancel)
{
    // Everything the child uses is made before the fork: after it only async-signal-safe calls.
    std::vector<char*> argv, envp;
    // The pointers lead into the caller's strings, which must stay unchanged until the fork.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    // Close-on-exec drops these two descriptors in the tool; the copies made by dup2 do not carry
    // the flag and stay open.
    const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (errorFile < 0 || nothing < 0) {
        if (errorFile >= 0)
            ::close(errorFile);
        if (nothing >= 0)
            ::close(nothing);
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpriority(PRIO_PROCESS, 0, 10);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(errorFile, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(errorFile);
    ::close(nothing);
    if (child < 0)
        return -1;
    int status = 0;
    bool stopped = false;
    // WNOHANG gives 0 while the child runs, so the loop can look at `cancel` between naps of 100
    // ms.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (cancel && cancel->load() && !stopped) {
            ::kill(child, SIGINT); // the tool stops and writes no report
            // Keeps the signal to one, and makes the result -1 even if the tool then exits with 0.
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !stopped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

CBacktestRefresh backtestRefreshFor(const std::string& database)
{
    CBacktestRefresh refresh;
    std::error_code error;
    // The link names the running program's own file, whatever the working directory or argv[0].
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path tool = self.parent_path() / "quorvel-backtest";
    if (!error && ::access(tool.c_str(), X_OK) == 0)
        refresh.tool = tool.string();
    refresh.database = database;
    refresh.cacheFolder = database + ".backtest-cache";
    return refresh;
}

std::string refreshBacktest(CDrawStore& store, const CBacktestRefresh& refresh,
                            const std::atomic<bool>* cancel)
{
    const std::optional<std::string> json = store.LatestBacktestReport();
    const std::optional<CStoreStatus> status = store.Status();
    if (!json || json->empty() || !status || status->sample || status->draws == 0)
        return {};
    const std::optional<CBacktestReport> published = reportFromJson(*json);
    // 20240711 / 10000 is 2024, the year that goes with the issue so that it compares with
    // lastIssue.
    const std::int32_t newest = longIssueIn(status->newestDay / 10000, status->newestIssue);
    if (!published || published->lastIssue >= newest)
        return {};
    // Asked only once there is work, so a missing tool is not reported while the report is
    // current.
    if (refresh.tool.empty())
        return "backtest not republished: quorvel-backtest is not installed beside the data server";
    std::error_code error;
    // A failure here is not looked at: without the folder the log cannot be opened and runNiced
    // gives -1.
    std::filesystem::create_directories(refresh.cacheFolder, error);
    const std::string report = refresh.cacheFolder + "/republished.json";
    const std::string errors = refresh.cacheFolder + "/republish.log";
    std::vector<std::string> environment;
    // An inherited XDG_CACHE_HOME is left out, so that the tool finds one value and not two.
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("XDG_CACHE_HOME=", 0) != 0)
            environment.emplace_back(*variable);
    environment.push_back("XDG_CACHE_HOME=" + refresh.cacheFolder);
    const int exit =
        runNiced({refresh.tool, "--seed", std::to_string(published->seed), "--from",
                  std::to_string(published->firstIssue), "--threads", std::to_string(refresh.threads),
                  "--database", refresh.database, "--json", report},
                 environment, errors, cancel);
    // The log's last line serves twice: as the reason after a failure and as the summary after a
    // success.
    const std::string why = lastLine(readAll(errors));
    if (exit != 0)
        return "backtest not republished: quorvel-backtest " +
               (exit < 0 ? std::string("was stopped or could not run") : "failed (" + why + ")");
    std::string problem;
    const std::optional<CBacktestReport> fresh = reportFromJson(readAll(report), &problem);
    // Removed whether or not it parsed, so that it does not lie there for a later run to read.
    std::filesystem::remove(report, error);
    if (!fresh)
        return "backtest not republished: " + problem;
    if (!store.AddBacktestReport(reportToJson(*fresh), static_cast<std::int64_t>(std::time(nullptr))))
        return "backtest not republished: the database refused the report";
    // Cuts the first word off the summary; without a space npos + 1 wraps to 0 and the line stays
    // whole.
    return "backtest republished: draws " + std::to_string(fresh->firstIssue) + " to " +
           std::to_string(fresh->lastIssue) + " (" + why.substr(why.find(' ') + 1) + ")";
}
