// `quorvel-dataserver import FILE`: reads a draw history file and merges it into the store in
// one transaction. Importing the same file again changes nothing; where two files cover a
// draw, the one with prize data wins, whatever the order of the imports.
#pragma once

#include "dataserver/store/DrawStore.h"
#include "history/HistoryFiles.h"

#include <string>
#include <string_view>

struct CImportReport {
    CHistoryFile file; // rows, rejected rows and warnings, with their lines
    int added = 0;
    int updated = 0;
    int unchanged = 0;
    int kept = 0;        // a better source was already stored
    bool stored = false; // the merge was committed
    std::string error;   // why nothing was stored
};

CImportReport importHistory(CDrawStore& store, std::string_view text);

// Merges the rows of a file already read (all or nothing); a file without rows stores nothing
// and is no error here.
CImportReport mergeHistory(CDrawStore& store, CHistoryFile file);

// Reads the file first; a missing or unreadable file stores nothing.
CImportReport importHistoryFile(CDrawStore& store, const std::string& path);

// For the operator: one "path:line: rejected: ..." or "path:line: warning: ..." line per kind,
// at its first line, with the count and the first five lines when rows share it
// ("... (89 rows: lines 8, 9, 10, 11, 12 and 84 more)"), and the summary line (what was added,
// updated, kept, or why nothing was stored).
std::string importIssues(const CImportReport& report, const std::string& path);
std::string importSummary(const CImportReport& report, const std::string& path);
