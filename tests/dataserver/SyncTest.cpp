// The results sync against a results source of the test's own: normal pages, the next draw,
// backfills, and the answers that must store nothing or only part.
#include "ResultsSource.h"
#include "TestDataServer.h"

#include "core/LotteryRules.h"
#include "dataserver/SyncCommand.h"
#include "dataserver/sync/ResultsNotice.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

namespace {

const std::string d78 = noticeDraw("2024078", "2024-07-09(二)", "05,09,14,21,22,26", "12", "2329005428",
                                   R"([{"type":1,"typenum":"17","typemoney":"5000000"}])");
const std::string d77 = noticeDraw("2024077", "2024-07-07(日)", "01,04,06,14,17,22", "08", "2382512560");
const std::string d76 = noticeDraw("2024076", "2024-07-04(四)", "03,22,24,27,29,32", "15", "2372414911");
const std::string d79 = noticeDraw("2024079", "2024-07-11(四)", "02,03,06,07,16,26", "04", "2361000000");

CSyncOptions quick()
{
    CSyncOptions options;
    options.pagePause = std::chrono::milliseconds(0);
    options.limits.connectMs = 5000;
    options.limits.totalMs = 30000;
    return options;
}

struct CRun {
    int status = 0;
    std::string out;
    std::string err;
};

CRun sync(CDrawStore& store, const std::vector<std::string>& arguments, const CSyncOptions& options = quick())
{
    CInProcessSyncGuard guard;
    std::ostringstream out, err;
    CRun run;
    run.status = runSyncCommand(store, guard, arguments, out, err, options);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::vector<CStoredDraw> stored(CDrawStore& store)
{
    const std::optional<CFeedSnapshot> feed = store.ReadFeed(0, 100000);
    return feed ? feed->draws : std::vector<CStoredDraw>{};
}

std::set<std::int32_t> issues(CDrawStore& store)
{
    std::set<std::int32_t> out;
    for (const CStoredDraw& draw : stored(store))
        out.insert(draw.numbers[record::drawIssue]);
    return out;
}

// Consecutive valid draws of 2024 going back from the n-th on `day`, newest first.
std::vector<std::string> drawsBack(int count, int first = 78, std::int32_t day = 20240709)
{
    std::vector<std::string> out;
    for (int n = first; static_cast<int>(out.size()) < count; --n) {
        char code[16], date[16];
        std::snprintf(code, sizeof code, "2024%03d", n);
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
        out.push_back(noticeDraw(code, date, "01,02,03,04,05,06", "07", "2000000000"));
        const int back = weekdayOfDay(day) == 0 ? 3 : 2; // Sunday to Thursday, else two days back
        day = dayFromIndex(dayIndex(day) - back);
    }
    return out;
}

TEST(ResultsSync, ANormalPageStoresEveryDrawWithItsPrizesAndThePool)
{
    CResultsSource source;
    source.SetDraws({d78, d77, d76});
    CTestDataServer server;
    const CRun run = sync(server.Store(), {"--source", source.Url()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("3 added"), std::string::npos) << run.out;
    const std::vector<CStoredDraw> draws = stored(server.Store());
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].numbers, (DrawRecord{24078, 5, 9, 14, 21, 22, 26, 12}));
    EXPECT_EQ(draws[0].winner, (WinnerRecord{24078, 17, 5000000, 20240709}));
    EXPECT_EQ(draws[0].source, DrawSource::withPrizes);
    EXPECT_EQ(draws[2].winner, (WinnerRecord{24076, 4, 6000000, 20240704}));
    const std::optional<CStoreStatus> status = server.Store().Status();
    EXPECT_EQ(status->prizePool, 2329005428);            // the pool after the newest draw, beyond 32 bits
    EXPECT_EQ(server.Store().SourceUrl(), source.Url()); // kept for serve --sync
    EXPECT_GT(status->lastSyncSuccess, 0);
    EXPECT_EQ(source.Queries().at(0), "name=ssq&pageNo=1&pageSize=30");
}

TEST(ResultsSync, ThePageWithTheNextDrawAddsOnlyItAndKeepsToOnePage)
{
    CResultsSource source;
    source.SetDraws({d78, d77, d76});
    CTestDataServer server;
    ASSERT_EQ(sync(server.Store(), {"--source", source.Url(), "--count", "2"}).status, 0);
    const int before = source.Requests();
    source.SetDraws({d79, d78, d77, d76});
    const CRun run = sync(server.Store(), {"--count", "2"}); // the stored source
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 added, 0 updated, 1 unchanged"), std::string::npos) << run.out;
    EXPECT_EQ(source.Requests() - before, 1); // page 1 already reaches the newest draw stored
    EXPECT_EQ(server.Store().Status()->newestIssue, 24079);
    EXPECT_EQ(server.Store().Status()->prizePool, 2361000000);
}

TEST(ResultsSync, MergesWithTheImportersRanks)
{
    CResultsSource source;
    CTestDataServer server;
    CStoredDraw byHand;
    byHand.numbers = {24078, 1, 2, 3, 4, 5, 6, 7};
    byHand.winner = {24078, 1, 1, 20240709};
    byHand.source = DrawSource::operatorEntry;
    CStoredDraw numbersOnly;
    numbersOnly.numbers = {24077, 1, 4, 6, 14, 17, 22, 8};
    numbersOnly.winner = {24077, 0, 0, 20240707};
    ASSERT_TRUE(server.Store().MergeDraws({byHand, numbersOnly}, std::nullopt));
    // Grade 1 published empty: the jackpot stays unknown.
    const std::string unknown = noticeDraw("2024076", "2024-07-04", "03,22,24,27,29,32", "15", "",
                                           R"([{"type":1,"typenum":"","typemoney":""}])");
    source.SetDraws({d78, d77, unknown});
    const CRun run = sync(server.Store(), {"--source", source.Url(), "--since", "2024076"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<CStoredDraw> draws = stored(server.Store());
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].numbers, byHand.numbers); // an operator's entry outranks the source
    EXPECT_EQ(draws[1].winner, (WinnerRecord{24077, 4, 6000000, 20240707})); // prize data improves it
    EXPECT_EQ(draws[1].source, DrawSource::withPrizes);
    EXPECT_EQ(draws[2].winner, (WinnerRecord{24076, 0, 0, 20240704}));
    EXPECT_EQ(draws[2].source, DrawSource::numbersOnly);
    EXPECT_NE(run.out.find("1 kept"), std::string::npos) << run.out;
}

TEST(ResultsSync, ABackfillWalksThePagesDownToItsIssue)
{
    CResultsSource source;
    source.SetDraws(drawsBack(40));
    CTestDataServer server;
    const CRun run = sync(server.Store(), {"--source", source.Url(), "--count", "10", "--since", "2024060"});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(source.Requests(), 2); // 78..69, then 68..59, which reaches 60
    EXPECT_EQ(source.Queries()[1], "name=ssq&pageNo=2&pageSize=10&issueStart=2024060");
    EXPECT_EQ(issues(server.Store()).size(), 20u);
    EXPECT_EQ(*issues(server.Store()).begin(), 24059);

    // A source that ignores the paging gives the same page again: the walk ends there.
    CTestDataServer other;
    source.SetAnswer(noticeOf(drawsBack(10)));
    const int before = source.Requests();
    EXPECT_EQ(sync(other.Store(), {"--source", source.Url(), "--count", "10", "--since", "2024001"}).status,
              0);
    EXPECT_EQ(source.Requests() - before, 2);
    EXPECT_EQ(issues(other.Store()).size(), 10u);
}

TEST(ResultsSync, TheFirstSyncFillsOneFeedAndEndsTheSampleHistory)
{
    CResultsSource source;
    source.SetDraws(drawsBack(130, 150, 20241231));
    CTestDataServer server;
    ASSERT_TRUE(server.Service().PrepareStore(CStoreStart{true, {}}));
    ASSERT_TRUE(server.Store().Status()->sample);
    EXPECT_EQ(sync(server.Store(), {"--source", source.Url()}).status, 0);
    EXPECT_EQ(source.Requests(), 4); // 30 draws a page until the feed's 100 are there
    const std::optional<CStoreStatus> status = server.Store().Status();
    EXPECT_FALSE(status->sample);
    EXPECT_EQ(status->draws, 120);
    EXPECT_EQ(status->newestIssue, 24150);
}

// The whole published history through the sync: only the four draws dated off the schedule (a
// known flaw of the file) are refused, everything else lands as the file has it.
TEST(ResultsSync, ABackfillOfTheRealHistoryRefusesOnlyItsOffScheduleDates)
{
    std::ifstream in(QUORVEL_SHARED_DATA_DIR "/ssq-history-2003-2026.json");
    ASSERT_TRUE(in) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    const nlohmann::json history = nlohmann::json::parse(in);
    std::vector<std::string> draws;
    for (const nlohmann::json& d : history.at("draws"))
        draws.push_back(noticeDraw(d.at("code"), d.at("date"), d.at("red"), d.at("blue"), "", "[]"));
    CResultsSource source;
    source.SetDraws(draws);
    CTestDataServer server;
    const CRun run = sync(server.Store(), {"--source", source.Url(), "--count", "100", "--since", "2003001"});
    EXPECT_EQ(run.status, 3);
    std::set<std::string> refused;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("sync: refused: ", 0) == 0) // "sync: refused: page P, draw N: CODE: why"
            refused.insert(line.substr(line.find(": ", line.find("draw ")) + 2, 7));
    EXPECT_EQ(refused, (std::set<std::string>{"2004113", "2004114", "2005017", "2006084"})) << run.err;
    EXPECT_EQ(server.Store().Status()->draws, static_cast<std::int64_t>(draws.size()) - 4);
    EXPECT_EQ(source.Requests(), static_cast<int>(draws.size() + 99) / 100);
}

TEST(ResultsSync, PlaceholdersInTheSourceTakeThePaging)
{
    CSyncRequest request;
    request.source = "https://results.example/api/{page}/{count}?from={since}";
    request.count = 50;
    request.since = 2024001;
    EXPECT_EQ(pageUrl(request, 3), "https://results.example/api/3/50?from=2024001");
    EXPECT_EQ(sourceForLog("https://user:secret@results.example/api?key=abc"), "https://results.example/api");
}

struct CBadAnswer {
    const char* name;
    std::string body; // the whole answer; empty with `draw` set means d78, `draw`, d76
    std::string draw; // the middle draw of three
    int status;       // of the sync command
    std::set<std::int32_t> stored;
    const char* said;       // in what the command wrote
    std::int64_t pool = -1; // the pool stored afterwards, when checked
};

TEST(ResultsSync, BadAnswersStoreExactlyWhatTheyShould)
{
    const std::string full = noticeOf({d78, d77, d76});
    const std::set<std::int32_t> none, all{24076, 24077, 24078}, outer{24076, 24078};
    const std::vector<CBadAnswer> cases = {
        {"an HTML page", "<!DOCTYPE html><html><body>请输入验证码</body></html>", "", 1, none, "web page"},
        {"an empty body", "", "", 1, none, "empty"},
        {"a truncated body", full.substr(0, full.size() / 2), "", 1, none, "not JSON"},
        {"state 1", R"({"state":1,"message":"访问过于频繁","result":[)" + d78 + "]}", "", 1, none,
         "state 1: 访问过于频繁"},
        {"no result list", R"({"state":0,"message":"ok"})", "", 1, none, "no result list"},
        {"a red of 34", "", noticeDraw("2024077", "2024-07-07", "01,04,06,14,17,34", "08"), 3, outer,
         "2024077: red number outside 1..33"},
        {"repeated reds", "", noticeDraw("2024077", "2024-07-07", "01,04,06,14,14,22", "08"), 3, outer,
         "red numbers repeat"},
        {"a blue of 0", "", noticeDraw("2024077", "2024-07-07", "01,04,06,14,17,22", "00"), 3, outer,
         "blue number outside 1..16"},
        {"a date that is not a draw day", "", noticeDraw("2024077", "2024-07-08", "01,04,06,14,17,22", "08"),
         3, outer, "not a Tuesday, Thursday or Sunday"},
        {"a weekday that is not the date's", "",
         noticeDraw("2024077", "2024-07-07(一)", "01,04,06,14,17,22", "08"), 3, outer, "weekday"},
        {"a code that contradicts the date", "",
         noticeDraw("2024077", "2024-01-07", "01,04,06,14,17,22", "08"), 3, outer,
         "code contradicts the date"},
        {"a date in the future", "", noticeDraw("2099077", "2099-07-07", "01,04,06,14,17,22", "08"), 3, outer,
         "future"},
        {"a non-numeric typenum", "",
         noticeDraw("2024077", "2024-07-07", "01,04,06,14,17,22", "08", "",
                    R"([{"type":1,"typenum":"十七","typemoney":"5000000"}])"),
         3, outer, "typenum"},
        {"a red that is no text", "",
         R"({"code":"2024077","date":"2024-07-07","red":[1,4,6,14,17,22],"blue":"08"})", 3, outer,
         "must be texts"},
        {"a poolmoney of 3 000 000 000",
         noticeOf({noticeDraw("2024078", "2024-07-09", "05,09,14,21,22,26", "12", "3000000000"), d77, d76}),
         "", 0, all, "3 added", 3000000000},
    };
    for (const CBadAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        CResultsSource source;
        source.SetAnswer(c.body.empty() && !c.draw.empty() ? noticeOf({d78, c.draw, d76}) : c.body);
        CTestDataServer server;
        const CRun run = sync(server.Store(), {"--source", source.Url()});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(issues(server.Store()), c.stored);
        EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
        if (c.pool >= 0) {
            EXPECT_EQ(server.Store().Status()->prizePool, c.pool);
        }
        if (c.status == 1) {
            EXPECT_EQ(server.Store().Status()->prizePool, 0);
            EXPECT_EQ(server.Store().Status()->lastSyncSuccess, 0); // the attempt failed
            EXPECT_GT(server.Store().Status()->lastSyncAttempt, 0);
        }
    }
}

TEST(ResultsSync, TheTransportsFailuresStoreNothing)
{
    CResultsSource source;
    CTestDataServer server;
    source.SetAnswer(noticeOf({d78}), 503);
    CRun run = sync(server.Store(), {"--source", source.Url()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("HTTP 503"), std::string::npos) << run.err;

    CSyncOptions small = quick();
    small.limits.maxBytes = 100;
    source.SetAnswer(noticeOf({d78, d77, d76}));
    run = sync(server.Store(), {"--source", source.Url()}, small);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("larger than 100 bytes"), std::string::npos) << run.err;
    EXPECT_TRUE(issues(server.Store()).empty());

    CTestDataServer fresh;
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--source", "file:///etc/passwd"}, {"--count", "0"}, {"--since", "24001"}, {"--what"}, {}})
        EXPECT_EQ(sync(fresh.Store(), bad).status, 2) << bad.size(); // {}: no source stored yet
    EXPECT_EQ(fresh.Store().SourceUrl(), "");
}

// sync --source keeps a new source only once a sync through it succeeded: a mistyped or dead
// address never replaces one that works (which serve --sync and status go on using).
TEST(ResultsSync, ANewSourceIsKeptOnlyAfterASyncThroughItSucceeded)
{
    const CRefusingPort refusing;
    const std::wstring wide = refusing.Url(L"/notice?name=ssq");
    const std::string refusedUrl(wide.begin(), wide.end()); // an ASCII address
    enum class Answer { refused, http503, webPage, notice, partlyRefused };
    struct Case {
        const char* name;
        bool goodStoredBefore;
        Answer answer;
        int status;
        bool newStored;
        const char* said;
    };
    const Case cases[] = {
        {"nothing stored, the new one refuses connections", false, Answer::refused, 1, false,
         "none is stored"},
        {"the new one refuses connections", true, Answer::refused, 1, false, "the stored one stays: "},
        {"the new one answers 503", true, Answer::http503, 1, false, "the stored one stays: "},
        {"the new one answers a web page", true, Answer::webPage, 1, false, "the stored one stays: "},
        {"the new one answers the notice", true, Answer::notice, 0, true, "2 added"},
        {"the new one answers with a draw refused", true, Answer::partlyRefused, 3, true, "1 refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDataServer server;
        CResultsSource good, fresh;
        good.SetDraws({d77, d76});
        if (c.goodStoredBefore) {
            ASSERT_EQ(sync(server.Store(), {"--source", good.Url()}).status, 0);
        }
        switch (c.answer) {
        case Answer::refused:
            break;
        case Answer::http503:
            fresh.SetAnswer(noticeOf({d78}), 503);
            break;
        case Answer::webPage:
            fresh.SetAnswer("<!DOCTYPE html><html><body>维护中</body></html>");
            break;
        case Answer::notice:
            fresh.SetDraws({d79, d78, d77});
            break;
        case Answer::partlyRefused:
            fresh.SetAnswer(noticeOf({d79, noticeDraw("2024078", "2024-07-09", "05,09,14,21,22,34", "12")}));
            break;
        }
        const std::string url = c.answer == Answer::refused ? refusedUrl : fresh.Url();
        const CRun run = sync(server.Store(), {"--source", url});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
        const std::string before = c.goodStoredBefore ? good.Url() : "";
        EXPECT_EQ(server.Store().SourceUrl(), c.newStored ? url : before);
        // The message names the source that stays, and a later sync without --source uses it.
        if (c.goodStoredBefore && !c.newStored) {
            EXPECT_NE(run.err.find(good.Url()), std::string::npos) << run.err;
            const int asked = good.Requests();
            EXPECT_EQ(sync(server.Store(), {}).status, 0);
            EXPECT_GT(good.Requests(), asked);
        }
    }
}

TEST(ResultsSync, OneSyncAtATime)
{
    CResultsSource source;
    source.SetDraws({d78, d77, d76});
    source.Hold();
    CTestDataServer server;
    CInProcessSyncGuard guard;
    CSyncRequest request;
    request.source = source.Url();
    const std::int64_t now = std::time(nullptr);
    auto first = std::async(std::launch::async,
                            [&] { return syncResults(server.Store(), guard, request, quick(), now); });
    for (int i = 0; i < 3000 && source.Requests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(source.Requests(), 1);
    const CSyncReport second = syncResults(server.Store(), guard, request, quick(), now);
    EXPECT_TRUE(second.busy);
    EXPECT_EQ(source.Requests(), 1); // the second one asked nothing
    source.Release();
    EXPECT_EQ(first.get().added, 3);
}

TEST(ResultsNotice, AcceptsBothSpellingsOfTheGradesAndTypesAsText)
{
    const std::string body =
        R"({"state":"0","result":[{"code":"2024078","date":"2024-07-09","red":"05,09,14,21,22,26",)"
        R"("blue":"12","poolmoney":"","prizeGrades":[{"type":"1","typenum":"2","typemoney":"9000000"},)"
        R"({"type":7,"typenum":"","typemoney":""}]}]})";
    const CHistoryFile file = readResultsNotice(body, std::time(nullptr));
    ASSERT_TRUE(file.error.empty()) << file.error;
    ASSERT_EQ(file.rows.size(), 1u);
    EXPECT_EQ(file.rows[0].draw.winner, (WinnerRecord{24078, 2, 9000000, 20240709}));
    EXPECT_FALSE(file.pool); // an empty poolmoney gives no reading
}

} // namespace
