// quorvel-backtest end to end on the real history: reproducible JSON, a short real run whose
// SVG and published page a browser renders, a refused malformed report, and Ctrl-C.
#include "backtest/ReportJson.h"
#include "dataserver/BacktestRefresh.h"
#include "dataserver/store/SqliteDrawStore.h"
#include "tests/dataserver/TestDataServer.h"
#include "tests/support/HeadlessChromium.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// Both programs are run as built, from the folder the build passes in as a macro, so they must be
// built before these tests run.
const std::string tool = std::string(QUORVEL_BIN_DIR) + "/quorvel-backtest";
const std::string dataServer = std::string(QUORVEL_BIN_DIR) + "/quorvel-dataserver";
const std::string prizeHistory =
    std::string(QUORVEL_SHARED_DATA_DIR) + "/ssq-history-2003-2024-with-prizes.txt";
const std::string jsonHistory = std::string(QUORVEL_SHARED_DATA_DIR) + "/ssq-history-2003-2026.json";

bool haveHistory()
{
    return std::filesystem::exists(prizeHistory) && std::filesystem::exists(jsonHistory);
}

// Reads the bytes unchanged, so that reports can be compared exactly. A file that cannot be opened
// gives an empty string, not an error; tests that compare two files therefore check that one of
// them is not empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `arguments` after `program` with standard output and error into files of `folder` and
// the ticket cache in `folder`/cache; the exit status, or -1 when it did not exit normally.
int runTool(const std::string& program, const std::string& arguments, const CTempFolder& folder)
{
    // The shell runs this line, so arguments may carry quotes. Each call with the same folder
    // overwrites out.txt and err.txt, so a test must read them before its next run; the cache
    // stays and is shared by the runs of that folder.
    const std::string command = "XDG_CACHE_HOME=" + folder.File("cache") + " " + program + " " + arguments +
                                " >" + folder.File("out.txt") + " 2>" + folder.File("err.txt") +
                                " </dev/null";
    // std::system returns a wait status, not the exit code: the code must be taken out with
    // WEXITSTATUS, which has a meaning only after WIFEXITED.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The single quotes keep a path with spaces one word for the shell.
std::string historyArguments()
{
    return "'" + prizeHistory + "' '" + jsonHistory + "'";
}

// Three runs over the same four draws: two differ only in their threads and must give equal bytes,
// the third changes the seed and must give other passes.
TEST(BacktestTool, SameSeedSameJsonOnOneAndEightThreads)
{
    ASSERT_TRUE(haveHistory()) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    const CTempFolder folder;
    const std::string range = " --from 2024070 --to 2024073 " + historyArguments();
    ASSERT_EQ(runTool(tool, "--seed 7 --threads 1 --json " + folder.File("one.json") + range, folder), 0)
        << readFile(folder.File("err.txt"));
    ASSERT_EQ(runTool(tool, "--seed 7 --threads 8 --json " + folder.File("eight.json") + range, folder), 0);
    ASSERT_EQ(runTool(tool, "--seed 8 --threads 8 --json " + folder.File("other.json") + range, folder), 0);
    const std::string one = readFile(folder.File("one.json"));
    // Two missing reports would both read as empty and compare equal, so the first must have
    // content.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, readFile(folder.File("eight.json")));
    const std::optional<CBacktestReport> a = reportFromJson(one);
    const std::optional<CBacktestReport> b = reportFromJson(readFile(folder.File("other.json")));
    ASSERT_TRUE(a && b);
    EXPECT_NE(one, readFile(folder.File("other.json")));
    // The passes themselves differ, not only the seed written into the report.
    EXPECT_NE(a->diversity.reds, b->diversity.reds);
}

// Follows one report the whole way: computed, printed, saved, shown again from the file, computed
// again, published to a database and rendered as a page. Issues 2024040 to 2024075 are 36 draws,
// and five passes for each make the 180 passes and tickets checked below.
TEST(BacktestTool, AShortRealRunIsChartedPublishedAndServed)
{
    ASSERT_TRUE(haveHistory()) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    const CTempFolder folder;
    const std::string json = folder.File("report.json"), svg = folder.File("report.svg");
    ASSERT_EQ(runTool(tool,
                      "--seed 3 --threads 4 --from 2024040 --to 2024075 --json " + json + " --svg " + svg +
                          " " + historyArguments(),
                      folder),
              0)
        << readFile(folder.File("err.txt"));
    // Standard error goes to a file here, so a progress line that rewrites itself with carriage
    // returns must not appear in it.
    const std::string err = readFile(folder.File("err.txt"));
    EXPECT_EQ(err.find('\r'), std::string::npos) << "no progress line when standard error is no terminal";
    EXPECT_NE(err.find("180 of 180 passes computed"), std::string::npos) << err;
    // Kept in a string because the --report run below writes its own output over out.txt.
    const std::string table = readFile(folder.File("out.txt"));
    EXPECT_NE(table.find("36 target draws"), std::string::npos) << table;
    EXPECT_NE(table.find("What this means:"), std::string::npos);
    ASSERT_EQ(runTool(tool, "--report " + json, folder), 0) << readFile(folder.File("err.txt"));
    EXPECT_EQ(readFile(folder.File("out.txt")), table) << "a saved report shows as the run printed it";
    // A second name leaves the first report in place for the byte comparison.
    const std::string again = folder.File("again.json");
    ASSERT_EQ(
        runTool(tool,
                "--seed 3 --threads 4 --from 2024040 --to 2024075 --json " + again + " " + historyArguments(),
                folder),
        0);
    EXPECT_NE(readFile(folder.File("err.txt")).find("0 of 180 passes computed"), std::string::npos)
        << "the same range again comes from the ticket cache";
    EXPECT_EQ(readFile(again), readFile(json));

    std::string problem;
    const std::optional<CBacktestReport> report = reportFromJson(readFile(json), &problem);
    ASSERT_TRUE(report) << problem;
    EXPECT_EQ(report->firstIssue, 2024040);
    EXPECT_EQ(report->lastIssue, 2024075);
    EXPECT_EQ(report->tickets, 180);
    EXPECT_EQ(report->drawsWithPrizeAmounts, 36);
    // A match at position 0 makes this a prefix test. The run was given --threads 4, yet the
    // recorded command goes straight from the seed to the range: the thread count does not enter
    // the report, so it cannot make equal runs differ.
    EXPECT_EQ(report->command.rfind("quorvel-backtest --seed 3 --from 2024040 --to 2024075 ", 0), 0u);

    CTestDataServer server;
    // The report is published into the server's own database file before the server starts, so the
    // page is served from a store that already holds it.
    const std::string database = server.Folder().File("data.sqlite3");
    ASSERT_EQ(runTool(dataServer, "--database " + database + " publish-backtest " + json, folder), 0)
        << readFile(folder.File("err.txt"));
    server.Start();

    const CHeadlessChromium chromium;
    // The skip comes this late so that the runs, the report and the publishing are still checked
    // on a machine without a browser.
    if (!chromium.Installed())
        GTEST_SKIP() << "no Chromium";
    const std::string image = chromium.DumpDom("file://" + svg);
    EXPECT_NE(image.find("<svg"), std::string::npos) << image.substr(0, 300);
    // Chromium puts a parsererror element into the document when XML is malformed, so its absence
    // shows that the SVG parsed.
    EXPECT_EQ(image.find("parsererror"), std::string::npos) << image.substr(0, 300);
    EXPECT_NE(image.find("<polyline"), std::string::npos);
    const std::string page = chromium.DumpDom(server.BaseUrl() + "/backtest.html");
    EXPECT_NE(page.find("第 2024040 期到第 2024075 期"), std::string::npos) << page.substr(0, 500);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("quorvel-backtest --seed 3 --from 2024040"), std::string::npos);
    // The page's charts speak its language; its 36 draws get no verdict.
    EXPECT_NE(page.find("每注红球命中个数"), std::string::npos);
    // These are words of the English charts; finding one would mean that the page shows a chart in
    // the wrong language.
    EXPECT_EQ(page.find("Red hits per ticket"), std::string::npos);
    EXPECT_EQ(page.find("target draw"), std::string::npos);
    EXPECT_NE(page.find("期数太少，无法判断"), std::string::npos);
    EXPECT_NE(page.find("0.2432"), std::string::npos) << "the fair money baseline";
    // The start page must link to the report once one is published.
    EXPECT_NE(chromium.DumpDom(server.BaseUrl() + "/").find("href=\"/backtest.html\""), std::string::npos);
}

// The audit's short and lucky ranges of the real history: no verdict, bounds that are possible.
TEST(BacktestTool, ShortAndLuckyRealRangesGiveNoVerdict)
{
    ASSERT_TRUE(haveHistory()) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    struct CRealRange {
        const char* arguments;
        const char* note; // on standard error
    };
    // Three draws under two seeds, then the start of the history, then 30 draws. In the second
    // range the first 37 issues cannot be targets, so of 2003001 to 2003039 only 2003038 and
    // 2003039 are left, and the tool says where it starts.
    const CRealRange ranges[] = {
        {"--seed 7 --seeds 2 --from 2024139 --to 2024141", ""},
        {"--seed 1 --from 2003001 --to 2003039", "the run starts at 2003038"},
        {"--seed 7 --from 2024088 --to 2024117", ""},
    };
    for (const CRealRange& range : ranges) {
        SCOPED_TRACE(range.arguments);
        // A new folder for each range also means a new cache and no output left from the range
        // before.
        const CTempFolder folder;
        const std::string json = folder.File("report.json");
        ASSERT_EQ(
            runTool(tool,
                    std::string(range.arguments) + " --threads 4 --json " + json + " " + historyArguments(),
                    folder),
            0)
            << readFile(folder.File("err.txt"));
        const std::string table = readFile(folder.File("out.txt"));
        EXPECT_NE(readFile(folder.File("err.txt")).find(range.note), std::string::npos);
        // Neither verdict may be printed, whichever way a short range happens to lean.
        EXPECT_EQ(table.find("better than random"), std::string::npos) << table;
        EXPECT_EQ(table.find("worse than random"), std::string::npos) << table;
        EXPECT_NE(table.find("red hits with 80 % power"), std::string::npos)
            << "the question and its minimum";
        EXPECT_NE(table.find("draws are too few to judge the predictions"), std::string::npos) << table;
        std::string problem;
        const std::optional<CBacktestReport> report = reportFromJson(readFile(json), &problem, true);
        ASSERT_TRUE(report) << problem;
        // With so few draws an interval can be wide enough to pass what is possible. A ticket has
        // six reds, so the mean lies in 0 to 6, and a rate lies in 0 to 1; both the predictor and
        // the random tickets are held to that.
        for (const CPickerFigures* p : {&report->predictor, &report->random}) {
            EXPECT_GE(p->meanRedHits.low, 0);
            EXPECT_LE(p->meanRedHits.high, 6);
            EXPECT_GE(p->blueHitRate.low, 0);
            EXPECT_LE(p->blueHitRate.high, 1);
        }
        EXPECT_EQ(report->targets.size(), static_cast<std::size_t>(report->draws));
        // Only the first range asks for several seeds: a count of 2 from seed 7 gives 7 and 8.
        if (std::string(range.arguments).find("--seeds 2") != std::string::npos) {
            EXPECT_NE(table.find("Across 2 seeds (7 8)"), std::string::npos) << table;
            EXPECT_EQ(report->seeds.size(), 2u);
        }
    }
}

// A bad output path must be refused at once, and not after a run whose result could then not be
// saved. Exit status 2 marks this refusal, while the refused merges and publishings in the tests
// below end with 1.
TEST(BacktestTool, OutputPathsAreCheckedBeforeAnyPass)
{
    const CTempFolder folder;
    std::filesystem::create_directories(folder.File("a-folder"));
    struct COutputCase {
        std::string arguments;
        const char* reason;
    };
    // The last case pairs a usable path with a bad one: a good --json must not hide a bad --svg.
    const COutputCase cases[] = {
        {"--json " + folder.File("missing/report.json"), "missing does not exist"},
        {"--svg " + folder.File("a-folder"), "a-folder is a folder"},
        {"--json " + folder.File("fine.json") + " --svg " + folder.File("nowhere/x.svg"),
         "nowhere does not exist"},
    };
    for (const COutputCase& c : cases) {
        // A history file that does not exist either: the outputs are checked first.
        EXPECT_EQ(runTool(tool, c.arguments + " " + folder.File("no-history.txt"), folder), 2) << c.arguments;
        const std::string err = readFile(folder.File("err.txt"));
        // The reason must name the output path; a complaint about the missing history file would
        // mean that the checks ran in the other order.
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(err.find("passes computed"), std::string::npos) << err;
    }
}

// Three shards run side by side with GNU parallel, then merged: the bytes of one whole run.
TEST(BacktestTool, MergedShardsAreOneRunByteForByte)
{
    ASSERT_TRUE(haveHistory()) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    // Without GNU parallel the test fails instead of being skipped, so the merge cannot go
    // unchecked unnoticed.
    if (std::system("parallel --version >/dev/null 2>&1") != 0)
        FAIL() << "no GNU parallel (Debian package parallel; scripts/install-deps installs it)";
    const CTempFolder folder;
    const std::string range = "--seed 4 --threads 2 --from 2024070 --to 2024081 " + historyArguments();
    ASSERT_EQ(runTool(tool, range + " --json " + folder.File("whole.json"), folder), 0)
        << readFile(folder.File("err.txt"));
    // The shards get a cache of their own, so they compute their passes instead of finding those
    // of the whole run. parallel puts 1, 2 and 3 in place of {}, in the shard number and in the
    // file name alike. The quotes around >/dev/null hand that redirection to each job, while 2>
    // belongs to the outer shell and collects the errors. The first failing job stops the rest.
    const std::string shards = "XDG_CACHE_HOME=" + folder.File("shard-cache") +
                               " parallel --halt now,fail=1 " + tool + " " + range + " --shard {}/3 --json " +
                               folder.File("part{}.json") + " '>/dev/null' ::: 1 2 3 2>" +
                               folder.File("parallel.txt");
    ASSERT_EQ(std::system(shards.c_str()), 0) << readFile(folder.File("parallel.txt"));
    // The parts are given out of order on purpose: the merged bytes must not depend on the order
    // of the files.
    const std::string parts =
        folder.File("part3.json") + " " + folder.File("part1.json") + " " + folder.File("part2.json");
    ASSERT_EQ(runTool(tool, "merge " + parts + " --json " + folder.File("merged.json"), folder), 0)
        << readFile(folder.File("err.txt"));
    const std::string whole = readFile(folder.File("whole.json"));
    ASSERT_FALSE(whole.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
    // reports.
    EXPECT_TRUE(readFile(folder.File("merged.json")) == whole) << "merged differs from one run";
    const std::optional<CBacktestReport> part =
        reportFromJson(readFile(folder.File("part2.json")), nullptr, true);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->part.shard, 2);
    // Issues 2024070 to 2024081 are 12 draws, so each of three shards has 4.
    EXPECT_EQ(part->draws, 4);
    // A part missing, or given twice, is refused.
    EXPECT_EQ(runTool(tool, "merge " + folder.File("part1.json") + " " + folder.File("part2.json"), folder),
              1);
    EXPECT_NE(readFile(folder.File("err.txt")).find("2 of 3 parts given"), std::string::npos)
        << readFile(folder.File("err.txt"));
    // All three parts are there, but part 2 comes twice and would count its draws double.
    EXPECT_EQ(runTool(tool, "merge " + parts + " " + folder.File("part2.json"), folder), 1);
    EXPECT_EQ(runTool(tool, "merge " + folder.File("whole.json"), folder), 1) << "a whole report is no part";
}

// What `serve --sync` does after a sync brought draws: the published report is run again up to
// the newest draw, only the new draws' passes computed, and published in its place.
TEST(BacktestTool, APublishedReportFollowsTheNewestDraw)
{
    ASSERT_TRUE(haveHistory()) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    const CTempFolder folder;
    const std::string database = folder.File("store.sqlite3");
    // The import brings in the whole history, up to 2026096, but the report published next ends at
    // 2026090; that gap of six draws is what the refresh has to close.
    ASSERT_EQ(runTool(dataServer, "--database " + database + " import " + historyArguments(), folder), 0)
        << readFile(folder.File("err.txt"));
    // Published while the newest draws were not in yet; the tool's cache is the refresh's.
    const std::string json = folder.File("report.json");
    // This run fills the ticket cache with 11 draws of five passes each, 55 in all, which the
    // refresh finds again below.
    ASSERT_EQ(
        runTool(tool,
                "--seed 5 --threads 4 --from 2026080 --to 2026090 --database " + database + " --json " + json,
                folder),
        0)
        << readFile(folder.File("err.txt"));
    ASSERT_EQ(runTool(dataServer, "--database " + database + " publish-backtest " + json, folder), 0);
    std::string problem;
    const std::unique_ptr<CSqliteDrawStore> store = CSqliteDrawStore::Open(database, &problem);
    ASSERT_TRUE(store) << problem;
    // The cache folder must be the one runTool sets through XDG_CACHE_HOME; with another one the
    // refresh would compute all 85 passes and the count below would not hold.
    const CBacktestRefresh refresh{tool, database, folder.File("cache"), 4};

    // /bin/false stands in for the tool and fails without a word. A failed refresh must leave the
    // published report as it was, which the next check reads back from the store.
    EXPECT_EQ(refreshBacktest(*store, {"/bin/false", database, folder.File("cache"), 1}),
              "backtest not republished: quorvel-backtest failed ()");
    EXPECT_EQ(reportFromJson(store->LatestBacktestReport().value_or(""))->lastIssue, 2026090) << "kept";

    // The range grows from 11 to 17 draws, 2026080 to 2026096, which makes 85 passes. The 55
    // cached ones are reused, so only the six new draws are computed, 30 passes. The comparison is
    // of the beginning only and leaves the rest of the message open.
    const std::string outcome = refreshBacktest(*store, refresh);
    EXPECT_EQ(outcome.rfind("backtest republished: draws 2026080 to 2026096 (30 of 85 passes computed", 0),
              0u)
        << outcome;
    const std::optional<CBacktestReport> latest = reportFromJson(store->LatestBacktestReport().value_or(""));
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->lastIssue, 2026096);
    // The refresh must keep the seed of the published report; another seed would change the passes
    // of the old draws too.
    EXPECT_EQ(latest->seed, 5u);
    EXPECT_TRUE(latest->targets.empty()) << "the store keeps the figures only";
    // An empty outcome means that no run was needed, so a second refresh right after the first
    // must return one.
    EXPECT_EQ(refreshBacktest(*store, refresh), "") << "current: nothing to do";
}

TEST(BacktestTool, PublishRefusesAMalformedReportAndStoresNothing)
{
    const CTempFolder folder;
    CTestDataServer server;
    const std::string database = server.Folder().File("data.sqlite3");
    const std::string bad = folder.File("bad.json");
    // Three ways to be malformed: an object that is never closed, text that is no JSON, and JSON
    // that is well formed but holds a negative seed.
    for (const std::string& text :
         {std::string("{\"tool\": \"quorvel-backtest\", \"version\": \"14.0\""),
          std::string("not json at all"),
          std::string("{\"tool\": \"quorvel-backtest\", \"version\": \"14.0\", \"seed\": -3}")}) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(bad, std::ios::trunc) << text;
        EXPECT_EQ(runTool(dataServer, "--database " + database + " publish-backtest " + bad, folder), 1)
            << text;
        EXPECT_NE(readFile(folder.File("err.txt")).find("nothing stored"), std::string::npos);
    }
    EXPECT_EQ(runTool(dataServer,
                      "--database " + database + " publish-backtest " + folder.File("missing.json"), folder),
              1);
    // The store returns an optional, and one without a value would not equal an empty string. So
    // this checks both that the store could be read and that it holds no report.
    EXPECT_EQ(server.Store().LatestBacktestReport(), std::string());
}

TEST(BacktestTool, CtrlCStopsPromptlyAndWritesNoReport)
{
    ASSERT_TRUE(haveHistory()) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    const CTempFolder folder;
    const std::string json = folder.File("report.json");
    // A run of 1 500 passes on two threads takes minutes; the interrupt comes after 3 s.
    const auto start = std::chrono::steady_clock::now();
    // timeout sends SIGINT after 3 seconds, as Ctrl-C would. With --preserve-status it passes on
    // the status of the tool instead of its own 124, and 130 is the usual 128 + 2 for SIGINT.
    const int status =
        runTool("timeout --preserve-status -s INT 3 " + tool,
                "--threads 2 --from 2023001 --to 2023300 --json " + json + " " + historyArguments(), folder);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 130) << readFile(folder.File("err.txt"));
    // The limit includes the 3 seconds before the interrupt and is wide enough for a slow machine,
    // yet well below the minutes of a full run.
    EXPECT_LT(seconds, 60) << "the run went on after the interrupt";
    // An interrupted run must leave neither a report nor a partial file beside it, since either
    // could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists(json));
    EXPECT_FALSE(std::filesystem::exists(json + ".partial"));
    EXPECT_EQ(readFile(folder.File("out.txt")), "") << "no half report on standard output";
    EXPECT_NE(readFile(folder.File("err.txt")).find("no report written"), std::string::npos);
}

} // namespace
