// The draw history a backtest walks through, oldest first, from the published history files
// (the data server's readers) or read-only from the data server's SQLite database.
#pragma once

#include "core/PrizeTable.h"
#include "core/Records.h"

#include <string>
#include <vector>

struct CBacktestDraw {
    DrawRecord numbers{};      // as the feed gives it: issue yy*1000+n, six reds, blue
    std::int32_t issue = 0;    // yyyynnn
    std::int32_t day = 0;      // yyyymmdd
    DrawPrizeAmounts prizes{}; // published amounts of levels 1 to 6; 0 where none
    int source = 0;            // how good the row is; a better one replaces a worse one
};

struct CBacktestHistory {
    std::vector<CBacktestDraw> draws;  // oldest first
    std::vector<std::string> problems; // rows left out, one line each, "file:line: why"
    std::string error;                 // set when the history cannot be used at all
};

// Reads each file (29-field text or JSON) and merges them: a draw given twice keeps the row of
// the better source (with prizes over numbers only), the later file among equals.
CBacktestHistory readHistoryFiles(const std::vector<std::string>& paths);

// Every draw of the data server's database, opened read-only: the file is never created or
// changed, also while the server runs. Its published amounts are the jackpot only. A database
// that holds only the generated sample history is refused.
CBacktestHistory readHistoryDatabase(const std::string& path);

// Sorts by draw day, then issue, and numbers each draw's issue yyyynnn from its year.
void orderHistory(std::vector<CBacktestDraw>& draws);
