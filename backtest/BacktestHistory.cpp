/*
 * Builds the list of draws a backtest walks through, from history files or from a database. Rows
 * from files pass through a map keyed by the feed's issue number, where the better source wins,
 * while database rows are taken one by one. Both ways end in orderHistory, which sorts and sets
 * the long issue numbers. A failure sets `error` and returns before any draw is added.
 */
#include "backtest/BacktestHistory.h"

#include "core/IssueNumbers.h"
#include "dataserver/store/SqliteReader.h"
#include "history/HistoryFiles.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace {

// An empty file succeeds with empty text; only a failed open or a read error gives false.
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
    // emplace leaves an existing entry alone, so the next line decides. Source 2 replaces 1, a
    // later 2 replaces the earlier 2, and a later 1 is dropped.
    const auto [it, fresh] = byIssue.emplace(draw.numbers[record::drawIssue], draw);
    if (!fresh && draw.source >= it->second.source)
        it->second = draw;
}

// The jackpot is all a database keeps of a draw's prizes.
DrawPrizeAmounts jackpotOnly(const CStoredDraw& stored)
{
    DrawPrizeAmounts prizes{};
    // Without a jackpot winner the amount is 0, whatever bonus is stored.
    prizes[0] = stored.winner[record::winnerCount] > 0 ? stored.winner[record::winnerBonus] : 0;
    return prizes;
}

} // namespace

void orderHistory(std::vector<CBacktestDraw>& draws)
{
    // The issue breaks ties between equal days, so the order does not depend on how the rows came
    // in.
    std::sort(draws.begin(), draws.end(), [](const CBacktestDraw& a, const CBacktestDraw& b) {
        return a.day != b.day ? a.day < b.day : a.numbers[record::drawIssue] < b.numbers[record::drawIssue];
    });
    // The year comes from the day: 20240709 / 10000 is 2024.
    for (CBacktestDraw& draw : draws)
        draw.issue = longIssueIn(draw.day / 10000, draw.numbers[record::drawIssue]);
}

CBacktestHistory readHistoryFiles(const std::vector<std::string>& paths)
{
    CBacktestHistory history;
    std::map<std::int32_t, CBacktestDraw> byIssue;
    for (const std::string& path : paths) {
        std::string text;
        // One unreadable file fails the whole history, so that no run goes ahead on part of it.
        if (!readWholeFile(path, text)) {
            history.error = path + ": cannot be read";
            return history;
        }
        const CHistoryFile file = readHistory(text);
        if (!file.error.empty()) {
            history.error = path + ": " + file.error;
            return history;
        }
        // Rejected rows are only noted; the rest of the file is still used.
        for (const CImportIssue& rejected : file.rejected)
            history.problems.push_back(path + ":" + std::to_string(rejected.line) +
                                       ": left out: " + rejected.text);
        for (const CHistoryRow& row : file.rows)
            merge(byIssue, backtestDraw(row.draw, row.prizeYuan));
    }
    for (const auto& [issue, draw] : byIssue)
        history.draws.push_back(draw);
    // The map is ordered by the two-digit-year issue, where 99001 comes after 24001, so sorting by
    // day is still needed.
    orderHistory(history.draws);
    return history;
}

CBacktestHistory readHistoryDatabase(const std::string& path)
{
    CBacktestHistory history;
    std::string problem;
    const std::optional<CStoredHistory> stored = readSqliteHistory(path, &problem);
    if (!stored) {
        history.error = path + ": " + problem;
        return history;
    }
    if (stored->sample) {
        history.error = path + ": holds only the generated sample history; import real results first";
        return history;
    }
    for (const CStoredDraw& draw : stored->draws)
        history.draws.push_back(backtestDraw(draw, jackpotOnly(draw)));
    orderHistory(history.draws);
    return history;
}
