/*
 * Turns the command line into CBacktestOptions and back into a command that repeats the run.
 * parseBacktestOptions reads the words once from left to right, stops at the first error, and only
 * then checks what depends on several options together, since they may come in any order. The
 * result is usable only if `error` is empty. outputProblem is separate: it looks at the file
 * system, which parsing does not touch.
 */
#include "backtest/BacktestOptions.h"

#include "core/AsciiText.h"
#include "core/CommandArguments.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

// Set by parseSeeds and read after the loop, because a counted list holds only zeros until then.
// It is shared by all calls, so two parses must not run at the same time.
bool seedsCounted = false; // --seeds gave a count rather than a list

// Digits only, no sign: a whole number from 0 to `high`.
bool parseWhole(const std::string& text, std::int64_t high, std::uint64_t& value)
{
    // On failure `value` keeps what it had.
    const std::optional<std::int64_t> number = parseDigits(text, high);
    if (number)
        value = static_cast<std::uint64_t>(*number);
    return number.has_value();
}

// An issue yyyynnn: seven digits, a year from 1900 and a draw from 001.
bool parseIssue(const std::string& text, std::int32_t& issue)
{
    std::uint64_t value = 0;
    // The length is checked on the text because the number alone would lose leading zeros: 0024078
    // has seven digits but fails on its year.
    if (text.size() != 7 || !parseWhole(text, 9999999, value))
        return false;
    const auto number = static_cast<std::int32_t>(value);
    if (issueYear(number) < lottery::firstRealYear || issueCount(number) == 0)
        return false;
    issue = number;
    return true;
}

bool parseShard(const std::string& text, CBacktestOptions& options)
{
    const std::size_t slash = text.find('/');
    std::uint64_t shard = 0, shards = 0;
    // Both numbers are checked before the options change. 0/4 and 5/4 fail on the range, and 2/4/1
    // fails because the part after the first slash is not all digits.
    if (slash == std::string::npos || !parseWhole(text.substr(0, slash), 10000, shard) ||
        !parseWhole(text.substr(slash + 1), 10000, shards) || shard < 1 || shard > shards)
        return false;
    options.shard = static_cast<int>(shard);
    options.shards = static_cast<int>(shards);
    return true;
}

// A count (the seeds from --seed up, filled in once --seed is known) or a list.
bool parseSeeds(const std::string& text, CBacktestOptions& options)
{
    constexpr std::size_t most = 100;
    std::uint64_t value = 0;
    // A repeated --seeds replaces the earlier one and does not add to it.
    options.seeds.clear();
    // Without a comma the number is a count: 7 means seven seeds, not seed 7.
    if (text.find(',') == std::string::npos) {
        if (!parseWhole(text, most, value) || value < 2)
            return false;
        options.seeds.assign(static_cast<std::size_t>(value), 0); // numbered after parsing
        seedsCounted = true;
        return true;
    }
    seedsCounted = false;
    std::size_t start = 0;
    // The test is <= so that an empty piece after a trailing comma is parsed too. For 1,5,9 the
    // pieces start at 0, 2 and 4; the last finds no comma, sets start to 6 and ends the loop.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (!parseWhole(text.substr(start, comma - start), INT64_MAX, value))
            return false;
        // Repeats are dropped before the size is checked, so 3,3 leaves one seed and is refused.
        if (std::find(options.seeds.begin(), options.seeds.end(), value) == options.seeds.end())
            options.seeds.push_back(value);
        start = comma + 1;
    }
    return options.seeds.size() >= 2 && options.seeds.size() <= most;
}

// Makes a word that a shell reads back unchanged. Words of plain characters stay as they are;
// others go in single quotes, where a quote has to close the string, be escaped and open it again:
// it's becomes 'it'\''s'. An empty word becomes '' so that it is not lost.
std::string quoted(const std::string& word)
{
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                               "-_./=:+,") == std::string::npos)
        return word;
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// `i` is passed by reference so that an option can use up the word after it. The error.empty()
// tests keep a problem that optionValue has reported from being overwritten or its value from
// being parsed. A value stored after an error does no harm, as parsing stops there.
void readOption(CBacktestOptions& options, int argc, const char* const* argv, int& i)
{
    std::string value;
    std::uint64_t number = 0;
    std::string& error = options.error;
    if (optionValue("--from", argc, argv, i, value, error)) {
        if (error.empty() && !parseIssue(value, options.from))
            error = "--from needs an issue written yyyynnn, e.g. 2024078";
    } else if (optionValue("--to", argc, argv, i, value, error)) {
        if (error.empty() && !parseIssue(value, options.to))
            error = "--to needs an issue written yyyynnn, e.g. 2024078";
    } else if (optionValue("--seed", argc, argv, i, value, error)) {
        if (error.empty() && !parseWhole(value, INT64_MAX, number))
            error = "--seed needs a whole number from 0 to 9223372036854775807";
        // Given twice, the last --seed wins.
        options.seed = number;
    } else if (optionValue("--threads", argc, argv, i, value, error)) {
        if (error.empty() && (!parseWhole(value, 1024, number) || number == 0))
            error = "--threads needs a number from 1 to 1024";
        options.threads = static_cast<int>(number);
    } else if (optionValue("--json", argc, argv, i, value, error)) {
        options.jsonFile = value;
    } else if (optionValue("--svg", argc, argv, i, value, error)) {
        options.svgFile = value;
    } else if (optionValue("--database", argc, argv, i, value, error)) {
        options.database = value;
    } else if (optionValue("--report", argc, argv, i, value, error)) {
        options.reportFile = value;
    } else if (optionValue("--shard", argc, argv, i, value, error)) {
        if (error.empty() && !parseShard(value, options))
            error = "--shard needs K/N: part K of N parts, 1 <= K <= N <= 10000, e.g. 2/4";
    } else if (optionValue("--seeds", argc, argv, i, value, error)) {
        if (error.empty() && !parseSeeds(value, options))
            error = "--seeds needs a count from 2 to 100 (the seeds from --seed up) or a list of 2 to 100 "
                    "seeds such as 1,2,7";
    } else if (std::string(argv[i]) == "--no-cache") {
        options.useCache = false;
    } else {
        error = std::string("unknown option ") + argv[i];
    }
}

} // namespace

CBacktestOptions parseBacktestOptions(int argc, const char* const* argv)
{
    CBacktestOptions options;
    bool filesOnly = false;
    seedsCounted = false;
    // `merge` is a command only as the first word; later on it is taken as a file name.
    options.merge = argc > 1 && std::string(argv[1]) == "merge";
    for (int i = options.merge ? 2 : 1; i < argc && options.error.empty(); ++i) {
        const std::string argument = argv[i];
        // This test comes first, so after -- even words that start with a dash are files. A lone -
        // is a file name too.
        if (filesOnly || argument == "-" || argument.rfind("-", 0) != 0)
            (options.merge ? options.mergeParts : options.historyFiles).push_back(argument);
        else if (argument == "--")
            filesOnly = true;
        else if (argument == "--help" || argument == "-h" || argument == "--version") {
            if (!options.help && !options.version) // the first of them decides
                (argument == "--version" ? options.version : options.help) = true;
        } else
            readOption(options, argc, argv, i);
    }
    // Help and version return before the checks below, so they work without any history.
    if (!options.error.empty() || options.help || options.version)
        return options;
    // Done after the loop because --seed may follow --seeds. With --seed 5 and a count of 3 the
    // seeds become 5, 6 and 7.
    if (seedsCounted)
        for (std::size_t i = 0; i < options.seeds.size(); ++i)
            options.seeds[i] = options.seed + i;
    else if (!options.seeds.empty() && options.seeds.front() != options.seed) {
        // Taking the seed out before putting it in front keeps it from running twice: --seed 7
        // with 1,2,7 gives 7,1,2.
        options.seeds.erase(std::remove(options.seeds.begin(), options.seeds.end(), options.seed),
                            options.seeds.end());
        options.seeds.insert(options.seeds.begin(), options.seed);
    }
    // Returns on its own because the parts take the place of a history, so the one-source check
    // below would refuse every merge.
    if (options.merge) {
        if (options.mergeParts.empty())
            options.error = "merge needs the parts (reports written with --shard)";
        else if (!options.database.empty() || !options.reportFile.empty() || options.shard ||
                 !options.seeds.empty() || options.from || options.to)
            options.error = "merge takes only the parts, --json, --svg and --threads";
        return options;
    }
    if (options.shard && !options.seeds.empty()) {
        options.error = "--shard and --seeds do not go together: shard each seed's run on its own";
        return options;
    }
    // Counts kinds of source and not files, so three history files are one source, while a file
    // together with --database is two.
    const int sources = (options.database.empty() ? 0 : 1) + (options.historyFiles.empty() ? 0 : 1) +
                        (options.reportFile.empty() ? 0 : 1);
    // The range is compared only when both ends are given, as 0 means not set. Numbers written
    // yyyynnn compare in issue order.
    if (sources != 1)
        options.error = "give either history files, --database FILE or --report FILE";
    else if (options.from && options.to && options.from > options.to)
        options.error = "--from comes after --to";
    return options;
}

// The limits and defaults in this text are written out by hand, so a change in the parsers above
// or in CBacktestOptions has to be made here too.
std::string backtestUsage()
{
    return R"(Usage: quorvel-backtest [OPTIONS] HISTORY-FILE...
  or:  quorvel-backtest [OPTIONS] --database FILE
  or:  quorvel-backtest --report FILE.json [--svg FILE]
  or:  quorvel-backtest merge PART.json... [--json FILE] [--svg FILE]

How good are the predictions? For each target draw, the predictor gets exactly the 37 draws
before it and makes the five predictions of one request, as the program would have the day
before; each is scored against the draw (red hits, blue hit, prize). The same is done for a
seeded uniform random picker with as many tickets, and both are set against the exact random
baseline. The question is asked before the figures: do the predictions hit more reds than
random tickets? It is answered by a one-sided test against simulated null runs (the blue is a
second test, both Holm-corrected); fewer than 100 target draws get no verdict. History files:
the 29-field text and the JSON format; several are merged (a draw with prize data wins).

Options:
  --from ISSUE      first target draw, written yyyynnn (default: the first with 37 draws
                    before it)
  --to ISSUE        last target draw, included (default: the newest)
  --seed S          seeds every pass and the random picker (default 1); the same seed gives
                    the same JSON with any number of threads
  --seeds N|LIST    runs the range under N seeds from S up (or the seeds listed, 1,5,9) and
                    reports the mean and spread across them; the report is the first seed's
  --threads N       passes run side by side (default: one per CPU it may use)
  --json FILE       write every figure as JSON
  --svg FILE        write the two charts as SVG
                    (both folders are checked before the first pass)
  --shard K/N       run part K of N of the targets and write it as a part; `merge` puts
                    the parts together into the report of one whole run, byte for byte
  --no-cache        neither read nor keep tickets in the ticket cache
                    ($XDG_CACHE_HOME/quorvel, else ~/.cache/quorvel): with it, a run after
                    a new draw computes only that draw's five passes
  --database FILE   read the data server's database (read-only) instead of history files
  --report FILE     show a report saved with --json again (table, and --svg, --json if
                    given) without running anything
  -h, --help        show this help
      --version     show the version and the build number

A progress line goes to standard error when it is a terminal. Ctrl-C stops the run and
writes no report. Exit status: 0 done, 1 failed, 2 bad command line, 130 stopped.
)";
}

// Takes the range as run and not options.from and options.to, which may be 0. With the ends
// spelled out, the command still means the same draws after newer ones arrive. Threads, output
// files and the cache are left out.
std::string reproducingCommand(const CBacktestOptions& options, std::int32_t from, std::int32_t to)
{
    std::string command = "quorvel-backtest --seed " + std::to_string(options.seed);
    // Written as a list even if a count was given. The list already starts with --seed's value, so
    // parsing it again gives the same seeds in the same order.
    if (!options.seeds.empty()) {
        command += " --seeds ";
        for (std::size_t i = 0; i < options.seeds.size(); ++i)
            command += (i ? "," : "") + std::to_string(options.seeds[i]);
    }
    command += " --from " + std::to_string(from) + " --to " + std::to_string(to);
    // A database is the only source of its run, so no history files follow it.
    if (!options.database.empty())
        return command + " --database " + quoted(options.database);
    for (const std::string& file : options.historyFiles)
        command += " " + quoted(file);
    return command;
}

// The checks go from the file to its folder and back, each relying on the ones before, so that the
// message names the first real obstacle.
std::string outputProblem(const std::string& path)
{
    namespace fs = std::filesystem;
    // Passing an error code keeps the file system calls from throwing; a failed query then counts
    // as false.
    std::error_code error;
    const fs::path file(path);
    // A bare name such as out.json has no parent path, so the current folder is checked.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (fs::is_directory(file, error))
        return path + " is a folder";
    if (!fs::exists(folder, error))
        return "the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, error))
        return folder.string() + " is not a folder";
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + folder.string() + " is not writable";
    // A file that does not exist yet is fine, as the folder has passed; only an existing one must
    // be writable itself.
    if (fs::exists(file, error) && ::access(file.c_str(), W_OK) != 0)
        return path + " is not writable";
    return {};
}
