// Where the published draw history lies that a store without real results starts from: beside
// an installed server in <prefix>/share/quorvel/, for one run from its build folder in the
// repository's data/.
#pragma once

#include <string>
#include <vector>

// The history files in the order they are imported (the one with prize data first), in the
// folder for a program at `programPath` (the running one when empty). Files that are not there
// are left out.
std::vector<std::string> publishedHistoryFiles(const std::string& programPath = "");

// The folder itself, by the same rule.
std::string publishedHistoryFolder(const std::string& programPath = "");
