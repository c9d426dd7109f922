// The operator's commands that keep the data current.
#include "TestDataServer.h"

#include "core/Settings.h"
#include "dataserver/CommandLine.h"
#include "dataserver/StoreCommands.h"
#include "tests/support/NoticeLinkCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

int run(CDrawStore& store, const std::string& command, const std::vector<std::string>& arguments,
        std::string* output = nullptr)
{
    // Separate streams, as the command expects, joined below with the normal output first. The
    // caller's string is overwritten, not appended to, so one string can serve several calls.
    std::ostringstream out, err;
    const int status = runStoreCommand(store, command, arguments, out, err);
    if (output)
        *output = out.str() + err.str();
    return status;
}

// The tests written with TEST_P run on the store chosen by GetParam(); those written with TEST use
// the test server's default.
class StoreCommands : public CBothStores {};
QUORVEL_BOTH_STORES(StoreCommands);

TEST_P(StoreCommands, AddDrawAddsAndCorrects)
{
    CTestDataServer server{GetParam(), nullptr};
    CDrawStore& store = server.Store();
    // The arguments are the draw number, the date, six numbers, the seventh number and,
    // optionally, two figures on the winners. The six are given out of order on purpose: 05 01 09
    // 17 22 30 must be stored as 1 5 9 17 22 30, while 08 keeps its place at the end.
    EXPECT_EQ(run(store, "add-draw",
                  {"2024079", "2024-07-11", "05", "01", "09", "17", "22", "30", "08", "3", "8000000"}),
              0);
    // The two figures on the winners are left out here, which is allowed.
    EXPECT_EQ(run(store, "add-draw", {"2024080", "2024-07-14", "01", "02", "03", "04", "05", "06", "07"}), 0);
    // A correction of an earlier entry replaces it.
    EXPECT_EQ(
        run(store, "add-draw", {"2024080", "2024-07-14", "01", "02", "03", "04", "05", "07", "07", "0", "0"}),
        0);
    std::optional<CFeedSnapshot> feed = store.ReadFeed(0, 10);
    ASSERT_TRUE(feed);
    ASSERT_EQ(feed->draws.size(), 2u);
    // The later draw comes first. 2024080 is stored as 24080, and the correction's 07 has replaced
    // 06. The seventh number may equal one of the six, as 7 does here.
    EXPECT_EQ(feed->draws[0].numbers, (DrawRecord{24080, 1, 2, 3, 4, 5, 7, 7}));
    EXPECT_EQ(feed->draws[1].numbers, (DrawRecord{24079, 1, 5, 9, 17, 22, 30, 8}));
    // The date is kept as one number: 2024-07-11 becomes 20240711.
    EXPECT_EQ(feed->draws[1].winner, (WinnerRecord{24079, 3, 8000000, 20240711}));

    // Each row breaks one rule: 34 is too high for the six, a number is repeated among them, 17 is
    // too high for the seventh (though fine among the six), the day does not exist, the year
    // differs from the draw's, the draw number is short, a number has a stray letter, a figure is
    // negative, and the seventh number is missing.
    const std::vector<std::vector<std::string>> refused = {
        {"2024081", "2024-07-16", "01", "02", "03", "04", "05", "34", "07"},
        {"2024081", "2024-07-16", "01", "01", "03", "04", "05", "06", "07"},
        {"2024081", "2024-07-16", "01", "02", "03", "04", "05", "06", "17"},
        {"2024081", "2024-02-30", "01", "02", "03", "04", "05", "06", "07"},
        {"2024081", "2025-07-16", "01", "02", "03", "04", "05", "06", "07"},
        {"24081", "2024-07-16", "01", "02", "03", "04", "05", "06", "07"},
        {"2024081", "2024-07-16", "01", "02", "03", "04", "05", "06", "x7"},
        {"2024081", "2024-07-16", "01", "02", "03", "04", "05", "06", "07", "-1", "5"},
        {"2024081", "2024-07-16", "01", "02", "03", "04", "05", "06"},
    };
    for (const auto& arguments : refused)
        EXPECT_NE(run(store, "add-draw", arguments), 0)
            << arguments[1] << " " << arguments[7] << " " << arguments[8];
    // Still only 24079 and 24080: no refused command left a draw behind.
    EXPECT_EQ(store.Status()->draws, 2);
}

TEST_P(StoreCommands, PoolAndNotices)
{
    CTestDataServer server{GetParam(), nullptr};
    CDrawStore& store = server.Store();
    EXPECT_EQ(run(store, "set-pool", {"1500000000"}), 0);
    EXPECT_EQ(store.Status()->prizePool, 1500000000);
    EXPECT_NE(run(store, "set-pool", {"-5"}), 0);
    EXPECT_NE(run(store, "set-pool", {"lots"}), 0);

    EXPECT_NE(run(store, "add-notice", {"140224", "bad \xFF text", "https://e.org/"}), 0);
    EXPECT_NE(run(store, "add-notice", {"0", "新版本", "https://e.org/"}), 0);

    std::string output;
    EXPECT_EQ(run(store, "add-notice", {"140224", "新版本 <可用>", "https://e.org/new?a=1&b=2"}, &output), 0);
    EXPECT_EQ(output, "notice 1 added: programs of a build below 140224 show it\n");
    EXPECT_EQ(run(store, "list-notices", {}, &output), 0);
    EXPECT_EQ(output, "1\t140224\t新版本 <可用>\thttps://e.org/new?a=1&b=2\n");
    EXPECT_EQ(run(store, "remove-notice", {"1"}), 0);
    EXPECT_EQ(run(store, "remove-notice", {"1"}), 1);
    EXPECT_TRUE(store.Notices()->empty());
}

// A program shows the notices for builds above its own: add-notice, status and the help say so
// with the build this release's program reports, and add-notice warns when that program would
// not show the notice.
TEST(StoreCommands, NoticesSayWhichBuildsShowThem)
{
    const int build = settings::programBuild;
    const std::string program =
        "quorvel " + std::string(settings::programVersion) + " (build " + std::to_string(build) + ")";
    struct Case {
        int build;
        bool shownByThisRelease;
    };
    for (const Case c :
         {Case{build - 1, false}, Case{build, false}, Case{build + 1, true}, Case{999999, true}}) {
        SCOPED_TRACE(c.build);
        CTestDataServer server;
        std::ostringstream out, err;
        ASSERT_EQ(runStoreCommand(server.Store(), "add-notice",
                                  {std::to_string(c.build), "新版本", "https://e.org/"}, out, err),
                  0);
        EXPECT_EQ(out.str(),
                  "notice 1 added: programs of a build below " + std::to_string(c.build) + " show it\n");
        EXPECT_EQ(err.str(), c.shownByThisRelease ? ""
                                                  : "add-notice: warning: " + program +
                                                        " does not show it, only older builds do\n");
    }
    CTestDataServer server;
    std::string output;
    run(server.Store(), "status", {}, &output);
    EXPECT_NE(output.find("program build: " + program + " shows the notices for builds above " +
                          std::to_string(build) + "\n"),
              std::string::npos)
        << output;
    const std::string help = usageText();
    EXPECT_NE(help.find("of a build below BUILD show: " + program), std::string::npos) << help;
    EXPECT_NE(help.find("shows those of " + std::to_string(build + 1) + " and above"), std::string::npos)
        << help;
}

TEST(StoreCommands, NoticeLinksAndTextsThatCouldMisleadAreRefused)
{
    CTestDataServer server;
    CDrawStore& store = server.Store();
    // The program opens a notice's link: only the web addresses its own check opens are taken.
    for (const CNoticeLinkCase& k : noticeLinkCases)
        EXPECT_EQ(run(store, "add-notice", {"140224", "新版本", k.url}) == 0, k.accepted) << k.url;
    // Texts that hold control characters or characters that reorder what a reader sees.
    for (const char* text : {"\xE2\x80\xAEtxt.exe",
                             "a\xE2\x81\xA6"
                             "b",
                             "\xD8\x9C", "line\nbreak", "\x1b[2J",
                             "\xC2\x9B"
                             "31m"})
        EXPECT_NE(run(store, "add-notice", {"140224", text, "https://e.org/"}), 0) << text;
    const auto accepted = std::count_if(std::begin(noticeLinkCases), std::end(noticeLinkCases),
                                        [](const CNoticeLinkCase& k) { return k.accepted; });
    // The only notices stored are those with accepted links, so neither the refused links nor the
    // refused texts were written despite the error status.
    EXPECT_EQ(store.Notices()->size(), static_cast<std::size_t>(accepted));
}

TEST(StoreCommands, ListingEscapesControlCharactersOfStoredNotices)
{
    // A notice stored before the checks existed goes to the terminal harmless.
    CTestDataServer server;
    CDrawStore& store = server.Store();
    // Goes straight to the store, past the checks of add-notice. The literal is split before "ab"
    // because these letters are hex digits and would be read as part of the escape \xAE.
    ASSERT_TRUE(store.AddNotice({0, 140224,
                                 "新\x1b[2J\xE2\x80\xAE"
                                 "ab\\c",
                                 "https://e.org/\r\x07"}));
    std::string output;
    EXPECT_EQ(run(store, "list-notices", {}, &output), 0);
    EXPECT_EQ(output, "1\t140224\t新\\x1B[2J\\u202Eab\\\\c\thttps://e.org/\\x0D\\x07\n");
}

TEST(StoreCommands, StatusEscapesControlCharactersOfTheStoredSource)
{
    CTestDataServer server;
    CDrawStore& store = server.Store();
    // ESC ] 0 ; up to the BEL character is the sequence by which a terminal's window title is set,
    // so printing it raw would act on the operator's terminal.
    ASSERT_TRUE(store.SetSourceUrl("https://e.org/\x1b]0;owned\x07"));
    std::string output;
    run(store, "status", {}, &output);
    // The status has other lines as well, so only this one is searched for, up to its line end.
    EXPECT_NE(output.find("results source: https://e.org/\\x1B]0;owned\\x07\n"), std::string::npos) << output;
}

} // namespace
