// What the command-line tools (the data server, the backtest) share: reading an option's value,
// refusing a command line they cannot use, the answer to --version, and the signals that stop
// them.
#pragma once

#include <csignal>
#include <ostream>
#include <string>

// "--name value" or "--name=value" at argv[i]; false when this argument is not that option.
// For "--name value" i moves on to the value; without one, `error` says "--name needs a value".
bool optionValue(const std::string& name, int argc, const char* const* argv, int& i, std::string& value,
                 std::string& error);

// A command line the tool cannot use: "TOOL: PROBLEM" and "Try TOOL --help" on `err`; returns
// the exit status for it, 2.
int refuseCommandLine(const std::string& tool, const std::string& problem, std::ostream& err);

// The line `--version` prints, the same for the program and each tool of this release:
// "TOOL 14.0 (build 140223)", without its newline.
std::string versionLine(const std::string& tool);

// SIGINT and SIGTERM. A tool blocks them in every thread and has one thread wait for them, so
// that no signal handler runs inside its own code.
sigset_t stopSignals();
