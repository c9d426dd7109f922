#include "backtest/BacktestHistory.h"

#include "core/IssueNumbers.h"
#include "history/HistoryFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

bool readWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

CBacktestDraw backtestDraw(const CStoredDraw& stored, const DrawPrizeAmounts& prizes)
{
    CBacktestDraw draw;
    draw.numbers = stored.numbers;
    draw.day = stored.winner[record::winnerOpenDay];
    draw.prizes = prizes;
    draw.source = static_cast<int>(stored.source);
    return draw;
}

void merge(std::map<std::int32_t, CBacktestDraw>& byIssue, const CBacktestDraw& draw)
{
    const auto [it, fresh] = byIssue.emplace(draw.numbers[record::drawIssue], draw);
    if (!fresh && draw.source >= it->second.source)
        it->second = draw;
}

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return Statement(statement, &sqlite3_finalize);
}

bool holdsSample(sqlite3* db)
{
    const Statement sample = prepare(db, "SELECT value FROM settings WHERE name = 'sample'");
    return sample && sqlite3_step(sample.get()) == SQLITE_ROW && sqlite3_column_int64(sample.get(), 0) != 0;
}

// The columns of the data server's draws table.
CBacktestDraw databaseDraw(sqlite3_stmt* row)
{
    CBacktestDraw draw;
    for (int i = 0; i < 8; ++i)
        draw.numbers[i] = sqlite3_column_int(row, i);
    draw.day = sqlite3_column_int(row, 8);
    draw.prizes[0] = sqlite3_column_int(row, 9) > 0 ? sqlite3_column_int64(row, 10) : 0;
    draw.source = sqlite3_column_int(row, 11);
    return draw;
}

} // namespace

void orderHistory(std::vector<CBacktestDraw>& draws)
{
    std::sort(draws.begin(), draws.end(), [](const CBacktestDraw& a, const CBacktestDraw& b) {
        return a.day != b.day ? a.day < b.day : a.numbers[record::drawIssue] < b.numbers[record::drawIssue];
    });
    for (CBacktestDraw& draw : draws)
        draw.issue = longIssueIn(draw.day / 10000, draw.numbers[record::drawIssue]);
}

CBacktestHistory readHistoryFiles(const std::vector<std::string>& paths)
{
    CBacktestHistory history;
    std::map<std::int32_t, CBacktestDraw> byIssue;
    for (const std::string& path : paths) {
        std::string text;
        if (!readWholeFile(path, text)) {
            history.error = path + ": cannot be read";
            return history;
        }
        const CHistoryFile file = readHistory(text);
        if (!file.error.empty()) {
            history.error = path + ": " + file.error;
            return history;
        }
        for (const CImportIssue& rejected : file.rejected)
            history.problems.push_back(path + ":" + std::to_string(rejected.line) +
                                       ": left out: " + rejected.text);
        for (const CHistoryRow& row : file.rows)
            merge(byIssue, backtestDraw(row.draw, row.prizeYuan));
    }
    for (const auto& [issue, draw] : byIssue)
        history.draws.push_back(draw);
    orderHistory(history.draws);
    return history;
}

CBacktestHistory readHistoryDatabase(const std::string& path)
{
    CBacktestHistory history;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Database db(raw, &sqlite3_close);
    if (opened != SQLITE_OK) {
        history.error = path + ": cannot be opened: " + (raw ? sqlite3_errmsg(raw) : "out of memory");
        return history;
    }
    sqlite3_busy_timeout(db.get(), 10000);
    const Statement select =
        prepare(db.get(), "SELECT issue, red1, red2, red3, red4, red5, red6, blue, open_day, "
                          "winners, bonus, source FROM draws");
    if (!select) {
        history.error = path + ": not a data server database: " + sqlite3_errmsg(db.get());
        return history;
    }
    if (holdsSample(db.get())) {
        history.error = path + ": holds only the generated sample history; import real results first";
        return history;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW)
        history.draws.push_back(databaseDraw(select.get()));
    if (step != SQLITE_DONE) {
        history.error = path + ": cannot be read: " + sqlite3_errmsg(db.get());
        history.draws.clear();
        return history;
    }
    orderHistory(history.draws);
    return history;
}
