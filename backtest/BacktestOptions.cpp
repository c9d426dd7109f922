#include "backtest/BacktestOptions.h"

#include "core/AsciiText.h"
#include "core/CommandArguments.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"

namespace {

// Digits only, no sign: a whole number from 0 to `high`.
bool parseWhole(const std::string& text, std::int64_t high, std::uint64_t& value)
{
    const std::optional<std::int64_t> number = parseDigits(text, high);
    if (number)
        value = static_cast<std::uint64_t>(*number);
    return number.has_value();
}

// An issue yyyynnn: seven digits, a year from 1900 and a draw from 001.
bool parseIssue(const std::string& text, std::int32_t& issue)
{
    std::uint64_t value = 0;
    if (text.size() != 7 || !parseWhole(text, 9999999, value))
        return false;
    const auto number = static_cast<std::int32_t>(value);
    if (longIssueYear(number) < lottery::firstRealYear || issueCount(number) == 0)
        return false;
    issue = number;
    return true;
}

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
    } else {
        error = std::string("unknown option ") + argv[i];
    }
}

} // namespace

CBacktestOptions parseBacktestOptions(int argc, const char* const* argv)
{
    CBacktestOptions options;
    bool filesOnly = false;
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string argument = argv[i];
        if (filesOnly || argument == "-" || argument.rfind("-", 0) != 0)
            options.historyFiles.push_back(argument);
        else if (argument == "--")
            filesOnly = true;
        else if (argument == "--help" || argument == "-h" || argument == "--version") {
            if (!options.help && !options.version) // the first of them decides
                (argument == "--version" ? options.version : options.help) = true;
        } else
            readOption(options, argc, argv, i);
    }
    if (!options.error.empty() || options.help || options.version)
        return options;
    const int sources = (options.database.empty() ? 0 : 1) + (options.historyFiles.empty() ? 0 : 1) +
                        (options.reportFile.empty() ? 0 : 1);
    if (sources != 1)
        options.error = "give either history files, --database FILE or --report FILE";
    else if (options.from && options.to && options.from > options.to)
        options.error = "--from comes after --to";
    return options;
}

std::string backtestUsage()
{
    return R"(Usage: quorvel-backtest [OPTIONS] HISTORY-FILE...
  or:  quorvel-backtest [OPTIONS] --database FILE
  or:  quorvel-backtest --report FILE.json [--svg FILE]

How good are the predictions? For each target draw, the predictor gets exactly the 37 draws
before it and makes the five predictions of one request, as the program would have the day
before; each is scored against the draw (red hits, blue hit, prize). The same is done for a
seeded uniform random picker with as many tickets, and both are set against the exact random
baseline. History files: the 29-field text and the JSON format; several are merged (a draw
with prize data wins).

Options:
  --from ISSUE      first target draw, written yyyynnn (default: the first with 37 draws
                    before it)
  --to ISSUE        last target draw, included (default: the newest)
  --seed S          seeds every pass and the random picker (default 1); the same seed gives
                    the same JSON with any number of threads
  --threads N       passes run side by side (default: one per core)
  --json FILE       write every figure as JSON
  --svg FILE        write the two charts as SVG
  --database FILE   read the data server's database (read-only) instead of history files
  --report FILE     show a report saved with --json again (table, and --svg, --json if
                    given) without running anything
  -h, --help        show this help
      --version     show the version

A progress line goes to standard error when it is a terminal. Ctrl-C stops the run and
writes no report. Exit status: 0 done, 1 failed, 2 bad command line, 130 stopped.
)";
}

std::string reproducingCommand(const CBacktestOptions& options, std::int32_t from, std::int32_t to)
{
    std::string command = "quorvel-backtest --seed " + std::to_string(options.seed) + " --from " +
                          std::to_string(from) + " --to " + std::to_string(to);
    if (!options.database.empty())
        return command + " --database " + quoted(options.database);
    for (const std::string& file : options.historyFiles)
        command += " " + quoted(file);
    return command;
}
