// quorvel-backtest end to end on the real history: reproducible JSON, a short real run whose
// SVG and published page a browser renders, a refused malformed report, and Ctrl-C.
#include "backtest/ReportJson.h"
#include "tests/dataserver/TestDataServer.h"
#include "tests/support/HeadlessChromium.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

const std::string tool = std::string(QUORVEL_BIN_DIR) + "/quorvel-backtest";
const std::string dataServer = std::string(QUORVEL_BIN_DIR) + "/quorvel-dataserver";
const std::string prizeHistory =
    std::string(QUORVEL_SHARED_DATA_DIR) + "/ssq-history-2003-2024-with-prizes.txt";
const std::string jsonHistory = std::string(QUORVEL_SHARED_DATA_DIR) + "/ssq-history-2003-2026.json";

bool haveHistory()
{
    return std::filesystem::exists(prizeHistory) && std::filesystem::exists(jsonHistory);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `arguments` after `program` with standard output and error into files of `folder`;
// the exit status, or -1 when it did not exit normally.
int runTool(const std::string& program, const std::string& arguments, const CTempFolder& folder)
{
    const std::string command = program + " " + arguments + " >" + folder.File("out.txt") + " 2>" +
                                folder.File("err.txt") + " </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string historyArguments()
{
    return "'" + prizeHistory + "' '" + jsonHistory + "'";
}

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
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, readFile(folder.File("eight.json")));
    const std::optional<CBacktestReport> a = reportFromJson(one);
    const std::optional<CBacktestReport> b = reportFromJson(readFile(folder.File("other.json")));
    ASSERT_TRUE(a && b);
    EXPECT_NE(one, readFile(folder.File("other.json")));
    // The passes themselves differ, not only the seed written into the report.
    EXPECT_NE(a->diversity.reds, b->diversity.reds);
}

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
    EXPECT_EQ(readFile(folder.File("err.txt")), "") << "no progress line when standard error is no terminal";
    const std::string table = readFile(folder.File("out.txt"));
    EXPECT_NE(table.find("36 target draws"), std::string::npos) << table;
    EXPECT_NE(table.find("What this means:"), std::string::npos);
    ASSERT_EQ(runTool(tool, "--report " + json, folder), 0) << readFile(folder.File("err.txt"));
    EXPECT_EQ(readFile(folder.File("out.txt")), table) << "a saved report shows as the run printed it";

    std::string problem;
    const std::optional<CBacktestReport> report = reportFromJson(readFile(json), &problem);
    ASSERT_TRUE(report) << problem;
    EXPECT_EQ(report->firstIssue, 2024040);
    EXPECT_EQ(report->lastIssue, 2024075);
    EXPECT_EQ(report->tickets, 180);
    EXPECT_EQ(report->drawsWithPrizeAmounts, 36);
    EXPECT_EQ(report->command.rfind("quorvel-backtest --seed 3 --from 2024040 --to 2024075 ", 0), 0u);

    CTestDataServer server;
    const std::string database = server.Folder().File("data.sqlite3");
    ASSERT_EQ(runTool(dataServer, "--database " + database + " publish-backtest " + json, folder), 0)
        << readFile(folder.File("err.txt"));
    server.Start();

    const CHeadlessChromium chromium;
    if (!chromium.Installed())
        GTEST_SKIP() << "no Chromium";
    const std::string image = chromium.DumpDom("file://" + svg);
    EXPECT_NE(image.find("<svg"), std::string::npos) << image.substr(0, 300);
    EXPECT_EQ(image.find("parsererror"), std::string::npos) << image.substr(0, 300);
    EXPECT_NE(image.find("<polyline"), std::string::npos);
    const std::string page = chromium.DumpDom(server.BaseUrl() + "/backtest.html");
    EXPECT_NE(page.find("第 2024040 期到第 2024075 期"), std::string::npos) << page.substr(0, 500);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("quorvel-backtest --seed 3 --from 2024040"), std::string::npos);
    EXPECT_NE(chromium.DumpDom(server.BaseUrl() + "/").find("href=\"/backtest.html\""), std::string::npos);
}

TEST(BacktestTool, PublishRefusesAMalformedReportAndStoresNothing)
{
    const CTempFolder folder;
    CTestDataServer server;
    const std::string database = server.Folder().File("data.sqlite3");
    const std::string bad = folder.File("bad.json");
    for (const std::string& text :
         {std::string("{\"tool\": \"quorvel-backtest\", \"version\": \"14.0\""),
          std::string("not json at all"),
          std::string("{\"tool\": \"quorvel-backtest\", \"version\": \"14.0\", \"seed\": -3}")}) {
        std::ofstream(bad, std::ios::trunc) << text;
        EXPECT_EQ(runTool(dataServer, "--database " + database + " publish-backtest " + bad, folder), 1)
            << text;
        EXPECT_NE(readFile(folder.File("err.txt")).find("nothing stored"), std::string::npos);
    }
    EXPECT_EQ(runTool(dataServer,
                      "--database " + database + " publish-backtest " + folder.File("missing.json"), folder),
              1);
    EXPECT_EQ(server.Store().LatestBacktestReport(), std::string());
}

TEST(BacktestTool, CtrlCStopsPromptlyAndWritesNoReport)
{
    ASSERT_TRUE(haveHistory()) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    const CTempFolder folder;
    const std::string json = folder.File("report.json");
    // A run of 1 500 passes on two threads takes minutes; the interrupt comes after 3 s.
    const auto start = std::chrono::steady_clock::now();
    const int status =
        runTool("timeout --preserve-status -s INT 3 " + tool,
                "--threads 2 --from 2023001 --to 2023300 --json " + json + " " + historyArguments(), folder);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 130) << readFile(folder.File("err.txt"));
    EXPECT_LT(seconds, 60) << "the run went on after the interrupt";
    EXPECT_FALSE(std::filesystem::exists(json));
    EXPECT_FALSE(std::filesystem::exists(json + ".partial"));
    EXPECT_EQ(readFile(folder.File("out.txt")), "") << "no half report on standard output";
    EXPECT_NE(readFile(folder.File("err.txt")).find("no report written"), std::string::npos);
}

} // namespace
