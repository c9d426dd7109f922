#include "dataserver/store/HistoryImport.h"

#include <fstream>
#include <sstream>

namespace {

// A stored row from a better source that disagrees with the file deserves a word.
void noteDisagreement(CImportReport& report, const CHistoryRow& row, const CStoredDraw& stored)
{
    const bool numbers = row.draw.numbers != stored.numbers;
    const bool date = row.draw.winner[record::winnerOpenDay] != stored.winner[record::winnerOpenDay];
    if (!numbers && !date)
        return;
    const char* what = numbers && date ? "numbers and date differ"
                       : numbers       ? "numbers differ"
                                       : "date differs";
    report.file.warnings.push_back(
        {row.line, std::string(what) + " from the stored draw, which has better data and is kept"});
}

void countOutcomes(CImportReport& report, const CMergeResult& result)
{
    for (std::size_t i = 0; i < result.outcomes.size(); ++i) {
        switch (result.outcomes[i]) {
        case MergeOutcome::added:
            ++report.added;
            break;
        case MergeOutcome::updated:
            ++report.updated;
            break;
        case MergeOutcome::unchanged:
            ++report.unchanged;
            break;
        case MergeOutcome::kept:
            ++report.kept;
            noteDisagreement(report, report.file.rows[i], result.before[i]);
            break;
        }
    }
}

} // namespace

CImportReport importHistory(CDrawStore& store, std::string_view text)
{
    CHistoryFile file = readHistory(text);
    if (file.error.empty() && file.rows.empty())
        file.error = "no valid draw in the file";
    return mergeHistory(store, std::move(file));
}

CImportReport mergeHistory(CDrawStore& store, CHistoryFile file)
{
    CImportReport report;
    report.file = std::move(file);
    if (!report.file.error.empty()) {
        report.error = report.file.error;
        return report;
    }
    if (report.file.rows.empty()) {
        report.stored = true; // nothing to store
        return report;
    }
    std::vector<CStoredDraw> rows;
    rows.reserve(report.file.rows.size());
    for (const CHistoryRow& row : report.file.rows)
        rows.push_back(row.draw);
    const std::optional<CMergeResult> result = store.MergeDraws(rows, report.file.pool);
    if (!result) {
        report.error = "the database refused the import";
        return report;
    }
    countOutcomes(report, *result);
    report.stored = true;
    return report;
}

CImportReport importHistoryFile(CDrawStore& store, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        CImportReport report;
        report.error = "cannot read the file";
        return report;
    }
    return importHistory(store, text.str());
}

std::string importIssues(const CImportReport& report, const std::string& path)
{
    std::ostringstream out;
    for (const CImportIssue& issue : report.file.rejected)
        out << path << ':' << issue.line << ": rejected: " << issue.text << '\n';
    for (const CImportIssue& issue : report.file.warnings)
        out << path << ':' << issue.line << ": warning: " << issue.text << '\n';
    return out.str();
}

std::string importSummary(const CImportReport& report, const std::string& path)
{
    std::ostringstream out;
    if (!report.stored) {
        out << path << ": nothing imported: " << report.error << '\n';
        return out.str();
    }
    out << path << ": " << report.file.format << ", " << report.file.rows.size()
        << " draws read: " << report.added << " added, " << report.updated << " updated, " << report.unchanged
        << " unchanged, " << report.kept << " kept (better data already stored), "
        << report.file.rejected.size() << " rejected\n";
    return out.str();
}
