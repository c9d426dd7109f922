/*
 * Takes a draw history from file or text into the store and words the outcome for the operator.
 * importHistoryFile reads the bytes, importHistory parses them, and mergeHistory hands all rows to
 * the store in a single MergeDraws call, then counts the outcomes. The CImportReport carries
 * everything along: the parsed file with its rejected rows and warnings, the counts, and either
 * `stored` or an error. Disagreements found during the merge join the file's own warnings, so
 * importIssues has to be called after it to show them.
 */
#include "dataserver/store/HistoryImport.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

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
    // Outcome i belongs to row i, because the merge was given the rows in file order and answers
    // in that order. noteDisagreement appends to the warnings only, so the rows keep their places.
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

// One line per kind of issue, in the order the kinds first came, at its first line: a file of
// old draws holds the same doubt on hundreds of rows.
std::string issueLines(const std::vector<CImportIssue>& issues, const std::string& path, const char* what)
{
    constexpr std::size_t shownLines = 5;
    std::vector<std::pair<std::string, std::vector<int>>> kinds;
    for (const CImportIssue& issue : issues) {
        auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == issue.text; });
        if (kind == kinds.end())
            kind = kinds.insert(kinds.end(), {issue.text, {}});
        kind->second.push_back(issue.line);
    }
    std::ostringstream out;
    for (auto& [text, lines] : kinds) {
        // Sorted so that front() is the lowest line, whatever order the issues came in.
        std::sort(lines.begin(), lines.end());
        out << path << ':' << lines.front() << ": " << what << ": " << text;
        if (lines.size() > 1) {
            out << " (" << lines.size() << " rows: lines";
            for (std::size_t i = 0; i < lines.size() && i < shownLines; ++i)
                out << (i == 0 ? " " : ", ") << lines[i];
            // Seven rows list five lines and then "and 2 more"; exactly five rows list all of them
            // without this tail.
            if (lines.size() > shownLines)
                out << " and " << lines.size() - shownLines << " more";
            out << ')';
        }
        out << '\n';
    }
    return out.str();
}

} // namespace

CImportReport importHistory(CDrawStore& store, std::string_view text)
{
    CHistoryFile file = readHistory(text);
    // Only here is a file without rows an error; mergeHistory accepts one. An error from the
    // parser is kept, as it says more.
    if (file.error.empty() && file.rows.empty())
        file.error = "no valid draw in the file";
    return mergeHistory(store, std::move(file));
}

CImportReport mergeHistory(CDrawStore& store, CHistoryFile file)
{
    CImportReport report;
    report.file = std::move(file);
    // A file with an error stores nothing, even if some rows were read before it.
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
    // No result means the transaction did not happen, so the counts stay 0 and `stored` stays
    // false.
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
    // A failed open shows in `in`. An empty file sets the fail bit of `text` instead, so it passes
    // here and importHistory reports that it has no valid draw.
    if (!in || in.bad()) {
        CImportReport report;
        report.error = "cannot read the file";
        return report;
    }
    return importHistory(store, text.str());
}

std::string importIssues(const CImportReport& report, const std::string& path)
{
    return issueLines(report.file.rejected, path, "rejected") + issueLines(report.file.warnings, path, "warning");
}

std::string importSummary(const CImportReport& report, const std::string& path)
{
    std::ostringstream out;
    // `stored` decides, not the counts: a repeated import that adds nothing still gets the full
    // summary.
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
