/*
 * Reads the arguments of the sync and serve commands and carries out one sync from the command
 * line. runSyncCommand checks the arguments, falls back to the stored source when none is given,
 * hands the request to syncResults, prints the report and only then stores a new source. That
 * order matters, because a source is kept only after a sync through it has succeeded.
 */
#include "dataserver/SyncCommand.h"

#include "core/AsciiText.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"
#include "dataserver/StoreCommands.h"
#include "dataserver/service/SafeText.h"

#include <ctime>

namespace {

// Digits only, within [low, high].
std::optional<std::int64_t> numberIn(const std::string& text, std::int64_t low, std::int64_t high)
{
    // A leading minus sign is refused before parsing, so "-5" gives nothing whatever the range.
    return text.starts_with('-') ? std::nullopt : parseDecimal(text, low, high, 7);
}

// "--name value" or "--name=value" at `i`; false when the argument is another one.
bool takeOption(const std::vector<std::string>& a, std::size_t& i, const std::string& name,
                std::string& value, std::string& problem)
{
    // rfind with position 0 tests for a prefix only. "--count=5" gives "5", and "--count=" gives
    // an empty value that the caller has to judge.
    if (a[i].rfind(name + "=", 0) == 0) {
        value = a[i].substr(name.size() + 1);
        return true;
    }
    if (a[i] != name)
        return false;
    // An option without its value still counts as taken, so the caller reports the missing value
    // and not an unknown argument. Moving `i` here makes the caller's loop step past the value
    // too.
    if (i + 1 >= a.size())
        problem = name + " needs a value";
    else
        value = a[++i];
    return true;
}

// Stops at the first problem, and an option given twice keeps its last value. On false, `request`
// may be half filled and must not be used.
bool parseSyncArguments(const std::vector<std::string>& a, CSyncRequest& request, bool& sourceGiven,
                        std::string& problem)
{
    for (std::size_t i = 0; i < a.size() && problem.empty(); ++i) {
        std::string value;
        if (takeOption(a, i, "--source", value, problem)) {
            request.source = value;
            sourceGiven = true;
            // `problem` is tested first so that "needs a value" is not replaced by the complaint
            // about the address.
            if (problem.empty() && !isAcceptableNoticeUrl(value))
                problem = "--source needs an http or https address without spaces";
        } else if (takeOption(a, i, "--count", value, problem)) {
            const std::optional<std::int64_t> count = numberIn(value, 1, 1000);
            if (problem.empty() && !count)
                problem = "--count needs a number of draws from 1 to 1000";
            // The 0 stands in only when a problem is already set, and then the request is dropped.
            request.count = static_cast<int>(count.value_or(0));
        } else if (takeOption(a, i, "--since", value, problem)) {
            const std::optional<std::int64_t> since =
                numberIn(value, longIssue(lottery::firstRealYear, 1),
                         longIssue(lottery::lastRealYear, lottery::issuesPerYear));
            // The range alone does not prove that the number names an issue, so one for which
            // issueCount gives 0 is refused as well. The empty case is tested first, which keeps
            // the dereference valid.
            if (problem.empty() &&
                (!since || value.size() != 7 || issueCount(static_cast<std::int32_t>(*since)) == 0))
                problem = "--since needs an issue yyyynnn, e.g. 2024001";
            request.since = static_cast<std::int32_t>(since.value_or(0));
        } else
            problem = "sync does not take " + a[i];
    }
    return problem.empty();
}

void printReport(const CSyncReport& report, std::ostream& out, std::ostream& err)
{
    for (const std::string& line : report.refused)
        err << "sync: refused: " << line << '\n';
    for (const std::string& line : report.warnings)
        err << "sync: warning: " << line << '\n';
    (succeeded(report) ? out : err) << syncSummary(report) << '\n';
}

} // namespace

int runSyncCommand(CDrawStore& store, CSyncGuard& guard, const std::vector<std::string>& arguments,
                   std::ostream& out, std::ostream& err, const CSyncOptions& options)
{
    CSyncRequest request;
    bool sourceGiven = false;
    std::string problem;
    if (!parseSyncArguments(arguments, request, sourceGiven, problem)) {
        err << "sync: " << problem << '\n';
        return 2;
    }
    // Read before the sync because it serves three times: as the fallback source, in the failure
    // message and in the comparison that decides whether to write.
    const std::optional<std::string> stored = store.SourceUrl();
    if (!sourceGiven) {
        if (!stored || stored->empty()) {
            err << "sync: no results source stored yet: give --source URL\n";
            return 2;
        }
        request.source = *stored;
    }
    const CSyncReport report =
        syncResults(store, guard, request, options, static_cast<std::int64_t>(std::time(nullptr)));
    printReport(report, out, err);
    // A new source replaces the stored one only once it has answered: a mistyped address must
    // not stop the syncs of serve --sync.
    if (sourceGiven && !succeeded(report)) {
        // The stored address goes to a terminal or log, so its control characters are escaped
        // first.
        err << "sync: the new source was not stored, as the sync through it failed; "
            << (stored && !stored->empty() ? "the stored one stays: " + escapeControlCharacters(*stored)
                                           : std::string("none is stored"))
            << '\n';
    } else if (sourceGiven && request.source != stored && !store.SetSourceUrl(request.source)) {
        // The write is tried only when the source differs from the stored one. An empty optional
        // differs from any string, so a first source is written too.
        err << "sync: the database refused the source\n";
        return 1;
    }
    if (!succeeded(report))
        return 1;
    // Looked at only after success: a failed sync that also refused draws ends with 1, not 3.
    return report.refused.empty() ? 0 : 3;
}

bool parseServeArguments(const std::vector<std::string>& arguments, CServeArguments& serve, std::string& problem)
{
    // Clears flags left from an earlier use. After a false return the flags read before the bad
    // argument stay set, so `serve` counts only on true.
    serve = CServeArguments{};
    for (const std::string& argument : arguments) {
        if (argument == "--sync")
            serve.sync = true;
        else if (argument == "--sample")
            serve.sample = true;
        else {
            problem = "serve does not take " + argument;
            return false;
        }
    }
    return true;
}
