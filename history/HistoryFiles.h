// Readers for the two published draw history files:
//  - text, one draw a line, 29 fields separated by spaces: issue yyyynnn, date yyyy-mm-dd, six
//    reds sorted, blue, six reds in draw order, sales, pool, then count and amount of prizes 1 to 6;
//  - JSON, {"draws": [{"code": "2026096", "red": "01,04,16,22,26,31", "blue": "04",
//    "date": "2026-08-20"}, ...]}, numbers and dates only.
// Every row is checked; a bad row is rejected with its line, a doubtful one is taken with a
// warning.
#pragma once

#include "core/LotteryRules.h"
#include "core/PrizeTable.h"
#include "history/StoredDraw.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CHistoryRow {
    int line = 0;
    CStoredDraw draw;                        // issue as yy*1000+n, reds ascending
    DrawPrizeAmounts prizeYuan{}; // published amounts of prizes 1 to 6; 0 where none
};

struct CImportIssue {
    int line = 0;
    std::string text;
};

struct CHistoryFile {
    const char* format = "";
    std::vector<CHistoryRow> rows;
    std::vector<CImportIssue> rejected;
    std::vector<CImportIssue> warnings;
    std::optional<CPoolReading> pool; // the pool after the file's newest draw, when it has one
    std::string error;                // set when the file as a whole cannot be read
};

// Checks one draw given as issue yyyynnn, date yyyy-mm-dd, six reds and a blue, and fills `draw`
// (reds sorted, jackpot unknown); null when fine, else why it is refused. Doubts go to `warnings`.
const char* readDrawFields(std::string_view issue, std::string_view date, RedNumbers reds,
                           std::int32_t blue, CStoredDraw& draw, std::vector<std::string>& warnings);

// The same for the texts a JSON draw gives: red "01,04,16,22,26,31", blue "04".
const char* readDrawTexts(std::string_view issue, std::string_view date, std::string_view red,
                          std::string_view blue, CStoredDraw& draw, std::vector<std::string>& warnings);

// Takes a published jackpot result (winners, prize per winner in yuan) into `draw`, which then
// ranks as a draw with prize data; null when fine, else why it is refused.
const char* readJackpot(std::int64_t winners, std::int64_t bonus, CStoredDraw& draw,
                        std::vector<std::string>& warnings);

CHistoryFile readTextHistory(std::string_view text);
CHistoryFile readJsonHistory(std::string_view text);

// Picks the reader by the first character that is not white space: "{" means JSON.
CHistoryFile readHistory(std::string_view text);
