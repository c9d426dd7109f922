/*
 * Walks the pages of a results source and merges each one into the store before asking for the
 * next, so a failure on a later page does not undo the earlier ones here. syncResults takes the
 * guard, runs runPages, then rereads the store for the newest draw and notes the outcome. runPages
 * calls syncPage for each page, which adds its counts to the shared CSyncReport, and uses reachOf
 * to decide whether to go on. The stop tests rest on the source listing newer draws first. An
 * error text in the report marks the sync as failed.
 */
#include "dataserver/sync/ResultsSync.h"

#include "core/IssueNumbers.h"
#include "dataserver/store/Freshness.h"
#include "dataserver/store/HistoryImport.h"
#include "dataserver/sync/ResultsNotice.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// Into a store without real results a sync without a backfill brings as many draws as one feed
// carries, so that the program has enough to predict from.
constexpr int firstFill = 100;

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty text is found at every position and the loop
// would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// yyyynnn of a stored draw: the year of its date (the readers check it is the code's).
std::int32_t codeOf(std::int32_t issue, std::int32_t day)
{
    return longIssueIn(day / 10000, issue);
}

bool cancelled(const CSyncOptions& options)
{
    return options.cancel && options.cancel->load();
}

// Sleeps in slices of 20 ms so that a cancel is noticed during a long pause; the caller has to
// test for it afterwards.
void pause(const CSyncOptions& options)
{
    const auto until = std::chrono::steady_clock::now() + options.pagePause;
    while (std::chrono::steady_clock::now() < until && !cancelled(options))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Where one page reaches: its oldest draw day, and whether it got down to `stopCode`.
struct CPageReach {
    std::int32_t oldestDay = std::numeric_limits<std::int32_t>::max();
    bool reachedStop = false;
};

// Looks at accepted draws only. A page without any keeps oldestDay at the largest value, which
// runPages takes as bringing nothing older.
CPageReach reachOf(const CHistoryFile& file, std::int32_t stopCode)
{
    CPageReach reach;
    for (const CHistoryRow& row : file.rows) {
        const std::int32_t day = row.draw.winner[record::winnerOpenDay];
        reach.oldestDay = std::min(reach.oldestDay, day);
        reach.reachedStop = reach.reachedStop || codeOf(row.draw.numbers[record::drawIssue], day) <= stopCode;
    }
    return reach;
}

void addPage(CSyncReport& report, const CImportReport& page, int number)
{
    const std::string label = "page " + std::to_string(number) + ", draw ";
    for (const CImportIssue& issue : page.file.rejected)
        report.refused.push_back(label + std::to_string(issue.line) + ": " + issue.text);
    for (const CImportIssue& issue : page.file.warnings)
        report.warnings.push_back(label + std::to_string(issue.line) + ": " + issue.text);
    report.read += static_cast<int>(page.file.rows.size());
    report.added += page.added;
    report.updated += page.updated;
    report.unchanged += page.unchanged;
    report.kept += page.kept;
}

// Fetches, reads and stores one page; false when the sync ends with an error there.
bool syncPage(CDrawStore& store, const CSyncRequest& request, const CSyncOptions& options, std::int64_t now,
              int number, CSyncReport& report, CHistoryFile& read)
{
    const CFetchResult fetched = fetchSource(pageUrl(request, number), options.limits, options.cancel);
    if (!fetched.ok) {
        report.error = "page " + std::to_string(number) + ": " + fetched.error;
        return false;
    }
    const CImportReport page = mergeHistory(store, readResultsNotice(fetched.body, now));
    if (!page.stored) {
        report.error = "page " + std::to_string(number) + ": " + page.error;
        return false;
    }
    // Counted only once the page is stored, so zero pages tells syncSummary that the sync brought
    // nothing at all.
    ++report.pages;
    addPage(report, page, number);
    read = page.file;
    return true;
}

void runPages(CDrawStore& store, const CSyncRequest& request, const CSyncOptions& options, std::int64_t now,
              CSyncReport& report)
{
    // Read once before the first page: the merges below move the newest stored draw, and a stop
    // code taken later would end the sync too early and leave a gap.
    const std::optional<CStoreStatus> before = store.Status();
    const bool known = before && !before->sample && before->draws > 0;
    // Without a backfill the pages go down to the newest draw stored, or fill an empty store.
    const std::int32_t stopCode = request.since ? *request.since
                                  : known       ? codeOf(before->newestIssue, before->newestDay)
                                                : std::numeric_limits<std::int32_t>::min();
    const bool filling = !request.since && !known;
    std::int32_t oldestDay = std::numeric_limits<std::int32_t>::max();
    for (int number = 1; number <= options.maxPages; ++number) {
        if (number > 1)
            pause(options);
        // Tested after the pause, which returns early on a cancel. The error text makes the sync
        // count as failed, though pages already merged stay.
        if (cancelled(options)) {
            report.error = "stopped";
            return;
        }
        CHistoryFile page;
        if (!syncPage(store, request, options, now, number, report, page))
            return;
        const CPageReach reach = reachOf(page, stopCode);
        // Refused draws count too: with 30 asked for, 29 accepted and 1 refused is still a full
        // page, not the last one.
        const bool shortPage =
            page.rows.size() + page.rejected.size() < static_cast<std::size_t>(request.count);
        // The stop code itself counts as reached, so the newest stored draw is read again and can
        // gain data published since. An oldest day no earlier than the page before means paging
        // has stopped moving. When filling with 30 draws a page, all accepted, the reads go 30,
        // 60, 90, 120, so the fourth page ends it.
        if (shortPage || reach.reachedStop || reach.oldestDay >= oldestDay ||
            (filling && report.read >= firstFill))
            return; // the last page, or one the source gave again whatever page was asked
        oldestDay = reach.oldestDay;
        if (number == options.maxPages)
            report.warnings.push_back("stopped after " + std::to_string(number) + " pages");
    }
}

} // namespace

// One placeholder is enough to make the URL a template: nothing is then appended, and the paging
// values it does not name are not sent. Without a backfill {since} becomes an empty text.
// Otherwise page 2 of 30 draws adds pageNo=2&pageSize=30, after '&' if the URL already has a
// query.
std::string pageUrl(const CSyncRequest& request, int page)
{
    std::string url = request.source;
    const std::string since = request.since ? std::to_string(*request.since) : std::string();
    if (url.find("{page}") != std::string::npos || url.find("{count}") != std::string::npos ||
        url.find("{since}") != std::string::npos) {
        replaceAll(url, "{page}", std::to_string(page));
        replaceAll(url, "{count}", std::to_string(request.count));
        replaceAll(url, "{since}", since);
        return url;
    }
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += "pageNo=" + std::to_string(page) + "&pageSize=" + std::to_string(request.count);
    if (request.since)
        url += "&issueStart=" + since;
    return url;
}

CSyncReport syncResults(CDrawStore& store, CSyncGuard& guard, const CSyncRequest& request,
                        const CSyncOptions& options, std::int64_t now)
{
    CSyncReport report;
    // Held until return, so the closing status read and the note also belong to this turn. A busy
    // sync leaves before NoteSync and so leaves no trace in the store.
    const CSyncTurn turn(guard);
    if (!turn) {
        report.busy = true;
        return report;
    }
    runPages(store, request, options, now, report);
    if (const std::optional<CStoreStatus> after = store.Status(); after && !after->sample) {
        report.newestIssue = after->newestIssue;
        report.newestDay = after->newestDay;
    }
    // NoteSync stands first in the condition so that it runs for failed syncs as well; an earlier
    // error is kept, as it tells more.
    if (!store.NoteSync(now, succeeded(report)) && report.error.empty())
        report.error = "the database refused to note the sync";
    return report;
}

std::string syncSummary(const CSyncReport& report)
{
    if (report.busy)
        return "sync skipped: another sync is running";
    if (report.pages == 0)
        return "sync failed: " + report.error;
    std::string out = "sync: " + std::to_string(report.pages) + (report.pages == 1 ? " page, " : " pages, ") +
                      std::to_string(report.read) + (report.read == 1 ? " draw read: " : " draws read: ") +
                      std::to_string(report.added) + " added, " + std::to_string(report.updated) +
                      " updated, " + std::to_string(report.unchanged) + " unchanged, " +
                      std::to_string(report.kept) + " kept (better data already stored), " +
                      std::to_string(report.refused.size()) + " refused";
    if (!report.refused.empty())
        out += " (first: " + report.refused.front() + ")";
    if (!report.error.empty())
        out += "; then failed: " + report.error;
    if (report.newestDay != 0)
        out += "; newest " + std::to_string(codeOf(report.newestIssue, report.newestDay)) + " on " +
               dayText(report.newestDay);
    return out;
}

std::string sourceForLog(const std::string& url)
{
    std::string out = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = out.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = out.find('@', hostStart);
    // An '@' behind the first slash belongs to the path and stays. For user:pw@host/list the '@'
    // is at 7 and the slash at 12, so 8 characters go and host/list is left. Without a slash find
    // gives npos, which is larger than any position.
    if (at != std::string::npos && at < out.find('/', hostStart))
        out.erase(hostStart, at + 1 - hostStart); // user and password
    return out;
}
