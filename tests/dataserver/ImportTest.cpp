// Importing the published draw history files.
#include "TestDataServer.h"

#include "dataserver/StoreCommands.h"
#include "dataserver/store/HistoryImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const std::string sharedData = QUORVEL_SHARED_DATA_DIR;
const std::string textFile = sharedData + "/ssq-history-2003-2024-with-prizes.txt";
const std::string jsonFile = sharedData + "/ssq-history-2003-2026.json";

// True when the file opens for reading, so a file that is present but unreadable counts as missing
// too.
bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Gathers the line numbers of the issues whose text contains the given words. The result is a set,
// so two matching issues on one line count once and size() gives distinct lines, not issues.
std::set<int> linesOf(const std::vector<CImportIssue>& issues, const std::string& containing = "")
{
    std::set<int> lines;
    for (const CImportIssue& issue : issues)
        if (issue.text.find(containing) != std::string::npos)
            lines.insert(issue.line);
    return lines;
}

// The line of a file on which a text first occurs.
int lineOf(const std::string& path, const std::string& text)
{
    std::ifstream in(path);
    std::string line;
    // Counts from 1, as the importer does in its messages, so the result can be compared with an
    // issue's line directly.
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find(text) != std::string::npos)
            return n;
    // 0 is no line of a file, so a text that is not found, or a file that cannot be opened, makes
    // the comparison in the test fail.
    return 0;
}

// Reads the draws through the feed, newest first, with a limit of 100000, far above the 3493 draws
// of the longer file, so nothing is cut off. A failed read gives an empty list, which the size
// checks then catch.
std::vector<CStoredDraw> everything(CDrawStore& store)
{
    const std::optional<CFeedSnapshot> feed = store.ReadFeed(0, 100000);
    return feed ? feed->draws : std::vector<CStoredDraw>{};
}

// Runs on both kinds of store against the real history files. The server is a member, so it is
// built with the fixture, before SetUp; GetParam() already works there because googletest sets the
// parameter before it constructs the fixture.
class SharedHistory : public CBothStores {
protected:
    void SetUp() override
    {
        // The base goes first because it may skip the test; a skipped test must not then fail for
        // want of the history files. A failed ASSERT here keeps the test body from running.
        CBothStores::SetUp();
        if (!IsSkipped()) {
            ASSERT_TRUE(exists(textFile) && exists(jsonFile)) << "no draw history in " << sharedData;
        }
    }
    CTestDataServer server{GetParam(), nullptr};
};
QUORVEL_BOTH_STORES(SharedHistory);

// Needs no history files: these tests write their own input and build the server inside the body,
// which googletest does not enter when SetUp has skipped or failed.
class HistoryImport : public CBothStores {};
QUORVEL_BOTH_STORES(HistoryImport);

TEST_P(SharedHistory, TextFileWithPrizes)
{
    const CImportReport report = importHistoryFile(server.Store(), textFile);
    ASSERT_TRUE(report.stored) << report.error;
    EXPECT_EQ(report.file.rows.size(), 3173u);
    EXPECT_EQ(report.added, 3173);
    EXPECT_TRUE(report.file.rejected.empty());
    // The text file runs from oldest to newest. Issues are stored without the century: 2003001 in
    // the file becomes 3001, and 2024078 becomes 24078.
    EXPECT_EQ(report.file.rows.front().draw.numbers[0], 3001);
    EXPECT_EQ(report.file.rows.back().draw.numbers[0], 24078);

    // The flawed rows are taken with a warning each, not silently.
    EXPECT_EQ(linesOf(report.file.warnings, "no prize data").size(), 89u);
    const std::set<int> noWinners = linesOf(report.file.warnings, "0 jackpot winners");
    // The expected lines are looked up in the file itself rather than written as numbers. The
    // space after the issue makes the pattern end with the field, so longer digit runs do not
    // match.
    EXPECT_EQ(noWinners, (std::set<int>{lineOf(textFile, "2005132 "), lineOf(textFile, "2006018 "),
                                        lineOf(textFile, "2006100 ")}));
    EXPECT_EQ(linesOf(report.file.warnings, "looks wrong"), (std::set<int>{lineOf(textFile, "2024078 ")}));

    const std::optional<CStoreStatus> status = server.Store().Status();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->draws, 3173);
    EXPECT_EQ(status->newestIssue, 24078);
    EXPECT_EQ(status->prizePool, 2329005428); // the pool after the newest draw
    const std::vector<CStoredDraw> draws = everything(server.Store());
    // The record starts with the issue and ends with the day as yyyymmdd, here 2024-07-09; the two
    // values between them describe the jackpot.
    EXPECT_EQ(draws.front().winner, (WinnerRecord{24078, 17, 129312866, 20240709}));
    EXPECT_EQ(draws.front().numbers, (DrawRecord{24078, 5, 9, 14, 21, 22, 26, 12}));

    // Importing the same file again must change nothing: all 3173 rows count as unchanged, and the
    // store neither grows nor rewrites a draw.
    const CImportReport again = importHistoryFile(server.Store(), textFile);
    ASSERT_TRUE(again.stored);
    EXPECT_EQ(again.added + again.updated, 0);
    EXPECT_EQ(again.unchanged, 3173);
    EXPECT_EQ(everything(server.Store()).size(), draws.size());
}

TEST_P(SharedHistory, JsonAfterTextKeepsThePrizesAndAddsTheRest)
{
    ASSERT_TRUE(importHistoryFile(server.Store(), textFile).stored);
    const CImportReport report = importHistoryFile(server.Store(), jsonFile);
    ASSERT_TRUE(report.stored) << report.error;
    EXPECT_EQ(report.file.rows.size(), 3493u);
    EXPECT_TRUE(report.file.rejected.empty());
    // The three counts cover all 3493 rows of the JSON: 320 added, 3084 kept because the text file
    // gave prizes for them, and 89 unchanged.
    EXPECT_EQ(report.added, 3493 - 3173);
    EXPECT_EQ(report.kept, 3173 - 89); // better data stored
    EXPECT_EQ(report.unchanged, 89);   // 2003 has no prize data in either file
    // The JSON runs from newest to oldest, the reverse of the text file, so the import must not
    // depend on the order of rows.
    EXPECT_EQ(report.file.rows.front().draw.numbers[0], 26096);
    EXPECT_EQ(report.file.rows.back().draw.numbers[0], 3001);

    const int unsortedLine = lineOf(jsonFile, "\"2024145\"");
    // Has to be an ASSERT: the next check dereferences begin(), which is not allowed on an empty
    // set.
    ASSERT_EQ(linesOf(report.file.warnings, "ascending").size(), 1u);
    // A JSON record can span several lines, so the line of the warning may differ by up to two
    // from the line that holds the issue.
    EXPECT_NEAR(*linesOf(report.file.warnings, "ascending").begin(), unsortedLine, 2);
    EXPECT_EQ(linesOf(report.file.warnings, "not a Tuesday").size(), 4u);
    EXPECT_EQ(linesOf(report.file.warnings, "date differs").size(), 4u); // the text file's dates stay

    const std::vector<CStoredDraw> draws = everything(server.Store());
    ASSERT_EQ(draws.size(), 3493u);
    EXPECT_EQ(draws.front().numbers[0], 26096);
    // Looks up the stored winner record of one issue. The issue must be among the draws, because
    // the iterator found is dereferenced at once.
    const auto prizeOf = [&](std::int32_t issue) {
        return std::find_if(draws.begin(), draws.end(),
                            [&](const CStoredDraw& d) { return d.numbers[0] == issue; })
            ->winner;
    };
    EXPECT_EQ(prizeOf(24078), (WinnerRecord{24078, 17, 129312866, 20240709}));
    EXPECT_EQ(prizeOf(4113)[3], 20041209); // the text file's date, not the JSON's
    EXPECT_EQ(prizeOf(24145)[1], 0);       // known only from the JSON: jackpot unknown
    EXPECT_EQ(draws.front().numbers, (DrawRecord{26096, 1, 4, 16, 22, 26, 31, 4}));

    // Rows that were kept or unchanged the first time, and those the JSON added, must all come
    // through a second import without an update.
    const CImportReport again = importHistoryFile(server.Store(), jsonFile);
    ASSERT_TRUE(again.stored);
    EXPECT_EQ(again.added + again.updated, 0);
    EXPECT_EQ(everything(server.Store()).size(), 3493u);
}

// Fills two stores of the same kind with the two files in opposite orders and compares them draw
// by draw. This holds only if the choice between two versions of a draw depends on their data and
// not on which came first.
TEST_P(SharedHistory, OrderOfImportsDoesNotMatter)
{
    CTestDataServer other{GetParam(), nullptr};
    ASSERT_TRUE(importHistoryFile(server.Store(), textFile).stored);
    ASSERT_TRUE(importHistoryFile(server.Store(), jsonFile).stored);
    ASSERT_TRUE(importHistoryFile(other.Store(), jsonFile).stored);
    ASSERT_TRUE(importHistoryFile(other.Store(), textFile).stored);
    const std::vector<CStoredDraw> a = everything(server.Store());
    const std::vector<CStoredDraw> b = everything(other.Store());
    // The loop indexes both lists with one counter, so unequal sizes must end the test here.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].numbers, b[i].numbers) << i;
        ASSERT_EQ(a[i].winner, b[i].winner) << i;
    }
    // The pool is compared apart because it is read from the status and not from the numbers or
    // winner records above.
    EXPECT_EQ(server.Store().Status()->prizePool, other.Store().Status()->prizePool);
}

TEST_P(HistoryImport, BadTextRowsAreReportedWithTheirLines)
{
    CTestDataServer server{GetParam(), nullptr};
    // Rows 1 and 10 are good; each other filled row has one fault. Row 2 has a red of 34, row 4
    // stops after 9 of 29 fields, row 5 is dated 30 February, row 6 repeats row 1, row 7 has blue
    // 17, row 8 has 01 twice, and row 9 lists 09 among the reds in draw order but not among the
    // sorted ones. The blank row 3 is skipped yet still counts as a line.
    const std::string text =
        "2024001 2024-01-02 01 02 03 04 05 06 07 06 05 04 03 02 01 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n"
        "2024002 2024-01-04 01 02 03 04 05 34 07 34 05 04 03 02 01 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n"
        "\n"
        "2024003 2024-01-07 01 02 03 04 05 06 07\n"
        "2024004 2024-02-30 01 02 03 04 05 06 07 06 05 04 03 02 01 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n"
        "2024001 2024-01-02 01 02 03 04 05 06 07 06 05 04 03 02 01 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n"
        "2024005 2024-01-11 01 02 03 04 05 06 17 06 05 04 03 02 01 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n"
        "2024006 2024-01-14 01 01 03 04 05 06 07 06 05 04 03 01 01 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n"
        "2024007 2024-01-16 01 02 03 04 05 06 07 06 05 04 03 02 09 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n"
        "2024008 2024-01-18 11 12 13 14 15 16 08 16 15 14 13 12 11 300 1200 0 0 1 1 1 1 1 1 1 1 1 1\n";
    const std::string path = server.Folder().File("bad.txt");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the import reads it.
    std::ofstream(path) << text;

    std::ostringstream out, err;
    EXPECT_EQ(runStoreCommand(server.Store(), "import", {path}, out, err), 3); // stored, with rejections
    const std::string messages = err.str();
    for (const char* expected :
         {":2: rejected: red number outside", ":4: rejected: expected 29 fields",
          ":5: rejected: date is not a real", ":6: rejected: issue already given on line 1",
          ":7: rejected: blue number outside", ":8: rejected: red numbers repeat",
          ":9: rejected: reds in draw order"})
        EXPECT_NE(messages.find(path + expected), std::string::npos) << expected << "\n" << messages;
    EXPECT_NE(out.str().find("2 draws read: 2 added"), std::string::npos) << out.str();
    EXPECT_EQ(server.Store().Status()->draws, 2);
    // The pool comes from the newest good row, 2024008 with 1200, and not from 2024001 with 1000.
    EXPECT_EQ(server.Store().Status()->prizePool, 1200);
}

// Old files hold the same doubt on hundreds of rows: one line per kind, at its first line, with
// the count and the first five lines; a kind of one row keeps the plain form.
TEST_P(HistoryImport, WarningsOfOneKindShareOneLineWithTheirCountAndFirstLines)
{
    CTestDataServer server{GetParam(), nullptr};
    const std::string prizes = " 300 1000 1 6000000 1 1 1 1 1 1 1 1 1 1\n";
    const std::string none = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    const std::string numbers = " 01 02 03 04 05 06 07 06 05 04 03 02 01";
    // Each row points to its money fields; nullptr selects the form with no jackpot winners but an
    // amount of 5000000. Eight rows have no prize data (1, 2, 3, 4, 7, 8, 10, 11), so five lines
    // are named and "3 more" stands for the rest. Rows 6, 9 and 11 fall on a Saturday, a Wednesday
    // and a Friday, which puts row 11 under two kinds.
    const std::vector<std::pair<const char*, const std::string*>> rows = {
        {"2024001 2024-01-02", &none}, {"2024002 2024-01-04", &none},   {"2024003 2024-01-07", &none},
        {"2024004 2024-01-09", &none}, {"2024005 2024-01-11", &prizes}, {"2024006 2024-01-13", &prizes},
        {"2024007 2024-01-14", &none}, {"2024008 2024-01-16", &none},   {"2024009 2024-01-17", &prizes},
        {"2024010 2024-01-18", &none}, {"2024011 2024-01-19", &none},   {"2024012 2024-01-21", nullptr},
    };
    std::string text;
    for (const auto& [start, money] : rows)
        text += start + numbers + (money ? *money : std::string(" 300 1000 0 5000000 1 1 1 1 1 1 1 1 1 1\n"));
    const std::string path = server.Folder().File("old.txt");
    std::ofstream(path) << text;

    std::ostringstream out, err;
    // Warnings alone leave the exit code at 0; it is rejected rows that turn it into 3, as in the
    // test above.
    EXPECT_EQ(runStoreCommand(server.Store(), "import", {path}, out, err), 0);
    // The whole output is compared, so an extra message, or kinds in another order than that of
    // their first lines, fails too.
    EXPECT_EQ(err.str(), path +
                             ":1: warning: no prize data (all money fields are 0); jackpot stored as unknown"
                             " (8 rows: lines 1, 2, 3, 4, 7 and 3 more)\n" +
                             path +
                             ":6: warning: date is not a Tuesday, Thursday or Sunday; taken as published"
                             " (3 rows: lines 6, 9, 11)\n" +
                             path +
                             ":12: warning: 0 jackpot winners with a jackpot amount of 5000000; taken as "
                             "published\n");
    EXPECT_NE(out.str().find("12 draws read: 12 added"), std::string::npos) << out.str();
}

TEST_P(HistoryImport, BadJsonRowsAreReportedAndBrokenJsonStoresNothing)
{
    CTestDataServer server{GetParam(), nullptr};
    const std::string json =
        "{\"draws\": [\n"
        "{\"code\": \"2024002\", \"red\": \"01,02,03,04,05,06\", \"blue\": \"16\", \"date\": "
        "\"2024-01-04\"},\n"
        "{\"code\": \"2024001\", \"red\": \"01,02,03,04,05,06\",\n"
        "  \"blue\": \"00\", \"date\": \"2024-01-02\"},\n"
        "{\"code\": 2024003, \"red\": \"01,02,03,04,05,06\", \"blue\": \"01\", \"date\": \"2024-01-07\"},\n"
        "{\"code\": \"2024004\", \"red\": \"1,2,3,4,5,6\", \"blue\": \"01\", \"date\": \"2024-01-09\"}\n"
        "]}\n";
    const CImportReport report = importHistory(server.Store(), json);
    ASSERT_TRUE(report.stored) << report.error;
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(linesOf(report.file.rejected), (std::set<int>{3, 5, 6}));

    const std::string broken = "{\"draws\": [\n"
                               "{\"code\": \"2024005\", \"red\": \"01,02,03,04,05,06\", \"blue\": \"16\", "
                               "\"date\": \"2024-01-11\"},\n"
                               "]}\n";
    const CImportReport refused = importHistory(server.Store(), broken);
    EXPECT_FALSE(refused.stored);
    EXPECT_NE(refused.error.find("line 3"), std::string::npos) << refused.error;
    EXPECT_EQ(server.Store().Status()->draws, 1);
}

} // namespace
