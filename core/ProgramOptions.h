// The two things the program answers on its command line: --help (or -h) and --version. The
// first argument decides; every other command line is ignored and the program starts as usual.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

// The usage text, ending in a newline; it names the data server the program talks to.
std::string programUsageText();
// "quorvel <version> (build <build>)\n".
std::string programVersionText();

// When the first argument of `commandLine` (arguments separated by spaces, quoted ones in
// double quotes) is --help, -h or --version: writes the answer to `out` and returns the exit
// code 0 (1 when it cannot be written). Otherwise nothing: the program runs. Null reads as empty.
std::optional<int> answerProgramOptions(const wchar_t* commandLine, std::FILE* out);
