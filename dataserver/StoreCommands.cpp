/*
 * Turns an operator's command and its text arguments into calls on the draw store and an exit
 * status. runStoreCommand picks the handler by name; the handler checks its arguments, calls the
 * store, writes results to one stream and problems to the other, and returns the status. Handlers
 * share nothing but the store passed in. The caller's clock value reaches only the status command,
 * which judges freshness by it.
 */
#include "dataserver/StoreCommands.h"

#include "backtest/ReportJson.h"
#include "core/AsciiText.h"
#include "core/CommandArguments.h"
#include "core/IssueNumbers.h"
#include "core/Settings.h"
#include "core/Utf8Text.h"
#include "dataserver/service/SafeText.h"
#include "dataserver/store/Freshness.h"
#include "dataserver/store/HistoryImport.h"
#include "history/HistoryFiles.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

// At most 18 characters, sign included.
bool parseInteger(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value)
{
    // Eighteen digits always fit in 64 bits, so a caller that passes the 64-bit maximum as its
    // upper limit in fact accepts up to 999999999999999999. On failure the caller's value stays as
    // it was.
    const std::optional<std::int64_t> number =
        text.size() > 18 ? std::nullopt : parseDecimal(text, low, high);
    if (number)
        value = *number;
    return number.has_value();
}

// Imports the files one by one; a file that fails does not stop those after it, and what earlier
// files stored stays.
int importFiles(CDrawStore& store, const std::vector<std::string>& files, std::ostream& out,
                std::ostream& err)
{
    if (files.empty()) {
        err << "import needs at least one file\n";
        return 2;
    }
    // The worst outcome wins, whatever the order. A file with rejected rows sets 3, a later file
    // that is not stored turns it into 1, and a further file with rejected rows leaves it at 1
    // because 3 is only set over 0.
    int status = 0;
    for (const std::string& file : files) {
        const CImportReport report = importHistoryFile(store, file);
        err << importIssues(report, file);
        (report.stored ? out : err) << importSummary(report, file);
        if (!report.stored)
            status = 1;
        else if (!report.file.rejected.empty() && status == 0)
            status = 3;
    }
    return status;
}

int addDraw(CDrawStore& store, const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    // Nine arguments leave the winner fields as readDrawFields left them; eleven add the two prize
    // figures. No other count is taken, so the indexes below stay in range.
    if (a.size() != 9 && a.size() != 11) {
        err << "add-draw needs ISSUE DATE R1 R2 R3 R4 R5 R6 BLUE [WINNERS JACKPOT]\n";
        return 2;
    }
    RedNumbers reds{};
    std::int64_t number = 0;
    // The loop runs one step past the reds: i from 0 to 5 reads a[2] to a[7] into the array, and i
    // = 6 reads a[8], which stays in number for the blue ball after the loop ends. The range 0 to
    // 99 keeps the casts lossless; readDrawFields can still refuse the draw.
    for (std::size_t i = 0; i <= reds.size(); ++i) { // the reds, then the blue
        if (!parseInteger(a[2 + i], 0, 99, number)) {
            err << "add-draw: " << a[2 + i] << " is not a ball number\n";
            return 2;
        }
        if (i < reds.size())
            reds[i] = static_cast<std::int32_t>(number);
    }
    CStoredDraw draw;
    std::vector<std::string> warnings;
    if (const char* problem =
            readDrawFields(a[0], a[1], reds, static_cast<std::int32_t>(number), draw, warnings)) {
        err << "add-draw: " << problem << '\n';
        return 1;
    }
    if (a.size() == 11) {
        std::int64_t winners = 0, bonus = 0;
        // Both limits fit in 32 bits, so the casts below lose nothing. This has to come after
        // readDrawFields, which is handed the draw to fill.
        if (!parseInteger(a[9], 0, 1000000, winners) || !parseInteger(a[10], 0, 0x7fffffff, bonus)) {
            err << "add-draw: WINNERS and JACKPOT must be whole numbers\n";
            return 2;
        }
        draw.winner[record::winnerCount] = static_cast<std::int32_t>(winners);
        draw.winner[record::winnerBonus] = static_cast<std::int32_t>(bonus);
    }
    draw.source = DrawSource::operatorEntry;
    for (const std::string& warning : warnings)
        err << "add-draw: warning: " << warning << '\n';
    // One draw goes in, so its outcome is at index 0. An empty result means nothing was merged.
    const std::optional<CMergeResult> result = store.MergeDraws({draw}, std::nullopt);
    if (!result) {
        err << "add-draw: the database refused the draw\n";
        return 1;
    }
    out << "draw " << draw.numbers[0]
        << (result->outcomes[0] == MergeOutcome::added ? " added\n" : " stored\n");
    return 0;
}

int setPool(CDrawStore& store, const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    std::int64_t yuan = 0;
    if (a.size() != 1 || !parseInteger(a[0], 0, std::numeric_limits<std::int64_t>::max(), yuan)) {
        err << "set-pool needs the pool in whole yuan\n";
        return 2;
    }
    if (!store.SetPrizePool(yuan)) {
        err << "set-pool: the database refused it\n";
        return 1;
    }
    out << "prize pool set to " << yuan << " yuan\n";
    return 0;
}

int addNotice(CDrawStore& store, const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    std::int64_t build = 0;
    // The upper limit is the largest signed 32-bit number, so the build survives the cast below.
    if (a.size() != 3 || !parseInteger(a[0], 1, 0x7fffffff, build)) {
        err << "add-notice needs BUILD MESSAGE URL\n";
        return 2;
    }
    CNotice notice{0, static_cast<std::int32_t>(build), a[1], a[2]};
    // Text that repairUtf8 would change is refused, not stored in altered form. The limit counts
    // bytes, not characters: with three bytes to a Chinese character, 166 of them fit.
    if (notice.msg.empty() || notice.msg.size() > 500 || repairUtf8(notice.msg) != notice.msg) {
        err << "add-notice: the message must be UTF-8 text of at most 500 bytes\n";
        return 1;
    }
    if (hasControlCharacters(notice.msg) || hasBidiControls(notice.msg)) {
        err << "add-notice: the message must not hold control characters or characters that reorder text\n";
        return 1;
    }
    if (!isAcceptableNoticeUrl(notice.url)) {
        err << "add-notice: the link must be an http or https address with a host, without a user part, "
               "spaces or control characters\n";
        return 1;
    }
    // The store assigns the id; the 0 given in the notice above is only a placeholder.
    const std::optional<std::int64_t> id = store.AddNotice(notice);
    if (!id) {
        err << "add-notice: the database refused it\n";
        return 1;
    }
    // A program shows the notices for builds above its own.
    out << "notice " << *id << " added: programs of a build below " << build << " show it\n";
    // A notice for the running build itself is caught too, since a program shows only builds above
    // its own. The notice is already stored by now, so this is a warning and the status stays 0.
    if (build <= settings::programBuild)
        err << "add-notice: warning: " << versionLine("quorvel") << " does not show it, only older builds do\n";
    return 0;
}

int removeNotice(CDrawStore& store, const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    std::int64_t id = 0;
    if (a.size() != 1 || !parseInteger(a[0], 1, std::numeric_limits<std::int64_t>::max(), id)) {
        err << "remove-notice needs the notice's id (see list-notices)\n";
        return 2;
    }
    // A false result is reported as an id that matches no notice, with status 1.
    if (!store.RemoveNotice(id)) {
        err << "remove-notice: no notice " << id << '\n';
        return 1;
    }
    out << "notice " << id << " removed\n";
    return 0;
}

// The way out for an owner who lost the secret (a deleted state folder): the next upload with
// a secret binds the uid again, and its predictions are in that installation's feed.
int unbindUid(CDrawStore& store, const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    // A uid may be negative, so it goes through the signed 32-bit parser and not through a range
    // that starts at 0.
    const std::optional<std::int32_t> uid = a.size() == 1 ? parseInt32(a[0]) : std::nullopt;
    if (!uid) {
        err << "unbind-uid needs the uid, a signed 32-bit number\n";
        return 2;
    }
    // Three answers: empty means the database failed (status 1), true means a binding was removed,
    // false means there was none. The last two both end with 0, so repeating the command does no
    // harm.
    const std::optional<bool> removed = store.UnbindUid(*uid);
    if (!removed) {
        err << "unbind-uid: the database refused it\n";
        return 1;
    }
    out << (*removed ? "uid " + a[0] + " unbound: the next upload with a secret binds it again\n"
                     : "uid " + a[0] + " was bound to no secret\n");
    return 0;
}

int listNotices(CDrawStore& store, std::ostream& out, std::ostream& err)
{
    const std::optional<std::vector<CNotice>> notices = store.Notices();
    if (!notices) {
        err << "list-notices: the database cannot be read\n";
        return 1;
    }
    // One notice per line in four tab-separated fields: id, build, message, link. An empty list
    // prints nothing and still returns 0.
    for (const CNotice& notice : *notices)
        out << notice.id << '\t' << notice.build << '\t' << escapeControlCharacters(notice.msg) << '\t'
            << escapeControlCharacters(notice.url) << '\n';
    return 0;
}

// A report holds one value per draw for two charts; a few megabytes at most.
constexpr std::streamoff maxReportBytes = 16 << 20;

// Stores the report as we write it again, so the page reads back exactly what was checked.
int publishBacktest(CDrawStore& store, const std::vector<std::string>& a, std::ostream& out,
                    std::ostream& err)
{
    if (a.size() != 1) {
        err << "publish-backtest needs the report FILE.json that quorvel-backtest --json wrote\n";
        return 2;
    }
    // Opened at its end, so that tellg gives the size before anything is read into memory.
    std::ifstream in(a[0], std::ios::binary | std::ios::ate);
    // Exactly 16777216 bytes still pass. The stream's state then tells the two failures apart in
    // the message.
    if (!in || in.tellg() > maxReportBytes) {
        err << "publish-backtest: " << a[0] << (in ? " is too large" : " cannot be read")
            << "; nothing stored\n";
        return 1;
    }
    // Back to the start; without this the read below would find nothing, as the stream stands at
    // the end.
    in.seekg(0);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string problem;
    const std::optional<CBacktestReport> report = reportFromJson(text, &problem);
    if (!report) {
        err << "publish-backtest: " << a[0] << " is not a backtest report (" << problem
            << "); nothing stored\n";
        return 1;
    }
    // The second argument is the time of publication in seconds, read from the system clock here
    // and not taken from the dispatcher's clock value.
    if (!store.AddBacktestReport(reportToJson(*report), static_cast<std::int64_t>(std::time(nullptr)))) {
        err << "publish-backtest: the database refused the report\n";
        return 1;
    }
    out << "backtest of draws " << report->firstIssue << " to " << report->lastIssue
        << " published; the server shows it at /backtest.html\n";
    return 0;
}

// The pool with the draw it follows: a pool kept from an older draw is not today's.
std::string poolLine(const CStoreStatus& status)
{
    // Both must be zero: an empty pool after a known draw is a real value and is shown as 0 yuan.
    if (status.prizePool == 0 && status.prizePoolDay == 0)
        return "unknown";
    std::string line = std::to_string(status.prizePool) + " yuan";
    if (status.prizePoolDay == 0)
        line += " (its draw is not known)";
    else
        line += " after the draw of " + dayText(status.prizePoolDay);
    // The remark about the feed is added only when the pool does not belong to the newest draw.
    if (poolGoesWithNewestDraw(status.prizePoolDay, status.newestDay))
        return line;
    // Pool day before the newest stored day: the pool is out of date. Otherwise it follows a draw
    // the store does not hold yet. A day of 0 has had its remark above and gets no second one.
    if (status.prizePoolDay != 0)
        line += status.prizePoolDay < status.newestDay ? ", older than the newest draw" : ", a draw not stored";
    return line + ": the feed sends no pool";
}

std::string freshnessLine(const CFreshness& freshness)
{
    // Asked first, because without real results the answer names no due draw.
    if (!freshness.real)
        return "overdue: no real results stored";
    if (freshness.overdue)
        return "overdue: no result stored for the draw of " + dayText(freshness.dueDay) + " (due by " +
               beijingTimeText(freshness.dueSince) + ")";
    return "current";
}

int showStatus(CDrawStore& store, const std::vector<std::string>& a, std::int64_t now, std::ostream& out,
               std::ostream& err)
{
    // Either no argument or the single word --check is accepted.
    if (!a.empty() && (a.size() > 1 || a[0] != "--check")) {
        err << "status takes no arguments but --check\n";
        return 2;
    }
    const std::optional<CStoreStatus> status = store.Status();
    const std::optional<std::string> source = store.SourceUrl();
    // Both reads are done before the first line is printed, so a failure leaves no half-written
    // status on the output stream.
    if (!status || !source) {
        err << "status: the database cannot be read\n";
        return 1;
    }
    const CFreshness freshness = freshnessOf(*status, now);
    out << "program build: " << versionLine("quorvel") << " shows the notices for builds above "
        << settings::programBuild << '\n';
    out << "draws: " << status->draws << (status->sample ? " (sample data)" : "") << '\n';
    // An empty store has no newest draw to show. The day is a number with the year above its last
    // four digits, so dividing by 10000 leaves the year that completes the issue number.
    if (status->draws > 0)
        out << "newest: " << longIssueIn(status->newestDay / 10000, status->newestIssue) << " on "
            << dayText(status->newestDay) << '\n';
    out << "prize pool: " << poolLine(*status) << "\npredictions: " << status->predictions << '\n';
    out << "results source: "
        << (source->empty() ? "none (sync --source URL)" : escapeControlCharacters(*source)) << '\n';
    out << "last sync: " << beijingTimeText(status->lastSyncAttempt)
        << ", last successful: " << beijingTimeText(status->lastSyncSuccess) << '\n';
    out << "freshness: " << freshnessLine(freshness) << '\n';
    // Overdue data changes the exit status only with --check, which lets a script test it; plain
    // status prints the same lines and returns 0.
    return !a.empty() && freshness.overdue ? 1 : 0;
}

} // namespace

bool isStoreCommand(const std::string& command)
{
    // Keep this list in step with the comparisons in runStoreCommand: a name missing here is not
    // recognised as a store command, though the dispatcher would run it.
    for (const char* name : {"import", "add-draw", "set-pool", "add-notice", "remove-notice", "list-notices",
                             "status", "publish-backtest", "unbind-uid"})
        if (command == name)
            return true;
    return false;
}

bool isAcceptableNoticeUrl(const std::string& url)
{
    // scheme is the length of the prefix, 7 or 8, and 0 when neither matches. Searching backwards
    // from position 0 tests only the very start of the string. The match is case-sensitive, so a
    // scheme in capitals is refused.
    const std::size_t scheme = url.rfind("http://", 0) == 0 ? 7 : url.rfind("https://", 0) == 0 ? 8 : 0;
    if (url.size() > 1000 || scheme == 0)
        return false;
    // Bytes above 127 fail on every platform: where char is signed they are negative and fall
    // under the first test, where it is unsigned they exceed '~'. Backslashes are out because
    // browsers may read them as slashes, which would move the end of the host.
    for (char c : url)
        if (c <= ' ' || c > '~' || c == '\\')
            return false;
    // The host follows the scheme at once: "https://good.example@evil.example/" goes to
    // evil.example, whatever the reader sees first.
    const std::string authority = url.substr(scheme, url.find_first_of("/?#", scheme) - scheme);
    // With no delimiter after the host, the substring simply runs to the end of the link. An
    // authority of ":80" has a port but no host and is refused. An '@' after the first slash,
    // question mark or hash lies outside the authority and is allowed.
    return !authority.empty() && authority[0] != ':' && authority.find('@') == std::string::npos;
}

int runStoreCommand(CDrawStore& store, const std::string& command, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err)
{
    // Takes the time from the system clock; the overload below lets the caller fix it.
    return runStoreCommand(store, command, arguments, out, err,
                           static_cast<std::int64_t>(std::time(nullptr)));
}

int runStoreCommand(CDrawStore& store, const std::string& command, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err, std::int64_t now)
{
    if (command == "import")
        return importFiles(store, arguments, out, err);
    if (command == "add-draw")
        return addDraw(store, arguments, out, err);
    if (command == "set-pool")
        return setPool(store, arguments, out, err);
    if (command == "add-notice")
        return addNotice(store, arguments, out, err);
    if (command == "remove-notice")
        return removeNotice(store, arguments, out, err);
    if (command == "publish-backtest")
        return publishBacktest(store, arguments, out, err);
    if (command == "unbind-uid")
        return unbindUid(store, arguments, out, err);
    if (command == "status")
        return showStatus(store, arguments, now, out, err);
    // Commands that take arguments have returned above, so a new one must be placed before this
    // check. An unknown name with arguments also stops here, with the same status 2 as below.
    if (!arguments.empty()) {
        err << command << " takes no arguments\n";
        return 2;
    }
    if (command == "list-notices")
        return listNotices(store, out, err);
    err << "unknown command " << command << '\n';
    return 2;
}
