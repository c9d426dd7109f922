// The command line of quorvel-backtest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CBacktestOptions {
    std::vector<std::string> historyFiles;
    std::string database;
    std::int32_t from = 0; // yyyynnn; 0: from the first draw with 37 before it
    std::int32_t to = 0;   // yyyynnn; 0: to the newest draw
    std::uint64_t seed = 1;
    int threads = 0; // 0: one per CPU of the process's affinity mask
    std::string jsonFile;
    std::string svgFile;
    std::string reportFile;              // a saved report to show again instead of a run
    std::vector<std::string> mergeParts; // `merge PART...`: the parts of a run split with --shard
    bool merge = false;
    int shard = 0; // --shard K/N: part K of N; 0: the whole range
    int shards = 0;
    std::vector<std::uint64_t> seeds; // --seeds: the seeds to run, --seed's first
    bool useCache = true;
    bool help = false;    // --help or -h came first of it and --version
    bool version = false; // --version came first
    std::string error; // set when the command line cannot be used
};

CBacktestOptions parseBacktestOptions(int argc, const char* const* argv);

std::string backtestUsage();

// The command that gives the same report: seed, the range as run, and the history. A part of
// a sharded run names the whole run, which the merged parts give.
std::string reproducingCommand(const CBacktestOptions& options, std::int32_t from, std::int32_t to);

// Why an output file (--json, --svg) cannot be written, checked before any pass runs: its
// folder is missing, is no folder or is not writable, or the file is a folder or read-only.
// Empty when it can be written.
std::string outputProblem(const std::string& path);
