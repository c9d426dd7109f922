// The address the hand-off builds, opened in a real browser against the stand-in data server.
#include "WindowTestSupport.h"
#include "tests/support/ChildProcess.h"

#include "core/Settings.h"
#include "core/WideText.h"
#include "frames/PredictionHandOff.h"
#include "tests/support/HeadlessChromium.h"
#include "tests/support/TempFolder.h"

#include <string>

using namespace frames_test;

// Loads the address built by openBettingSite from a local data server and looks for the tickets in
// the DOM that the browser dumps. A machine without chromium skips the test instead of failing it.
TEST(BettingSiteInBrowser, ConfirmPageListsTheHandedOffTicketsNewestFirst)
{
    const CHeadlessChromium chromium;
    if (!chromium.Installed()) {
        GTEST_SKIP() << "chromium is not installed";
    }
    const CTempFolder folder;
    // Port 0 lets the system pick a free port, so the number has to be read from the server's log.
    CChildProcess server(
        {QUORVEL_BIN_DIR "/quorvel-dataserver", "--port", "0", "--database", folder.File("data.sqlite3")});
    ASSERT_TRUE(server.WaitForError(" port ", std::chrono::seconds(20))) << server.ErrorText();
    const std::string log = server.ErrorText();
    // The search text is 28 characters long, so the cut starts at the port number; std::stoi below
    // stops at the first character that is no digit and so drops the rest of the log.
    const std::string port = log.substr(log.find("listening on 127.0.0.1 port ") + 28);
    const std::string base = "http://127.0.0.1:" + std::to_string(std::stoi(port));

    resetAppState();
    AppState.nextDraw = 14025;
    {
        auto lock = lockPredictionList();
        // The middle record belongs to draw 14024, so only the first and third may reach the page.
        AppState.predictions = {{20140220, 14025, 1, 2, 3, 4, 5, 6, 16},
                                {20140221, 14024, 9, 10, 11, 12, 13, 14, 1},
                                {20140222, 14025, 3, 7, 12, 19, 25, 31, 9}};
    }
    CSeams seams;
    openBettingSite(nullptr);
    ASSERT_EQ(seams.opened.size(), 1u);
    std::string url = utf8FromWide(seams.opened[0]);
    const std::string compiledBase = utf8FromWide(settings::bettingSiteBaseUrl);
    ASSERT_EQ(url.rfind(compiledBase, 0), 0u);
    url = base + url.substr(compiledBase.size()); // the same path and query, at the test's server

    const std::string dom = chromium.DumpDom(url);
    ASSERT_FALSE(dom.empty()) << "chromium gave no page";
    const auto newest = dom.find("data-ticket=\"03,07,12,19,25,31#09\"");
    const auto older = dom.find("data-ticket=\"01,02,03,04,05,06#16\"");
    ASSERT_NE(newest, std::string::npos) << dom;
    ASSERT_NE(older, std::string::npos);
    // Both are offsets in the same text, so the smaller one stands higher on the page.
    EXPECT_LT(newest, older);
    EXPECT_EQ(dom.find("09,10,11,12,13,14"), std::string::npos) << "an older draw's prediction stays home";
    EXPECT_NE(dom.find("有效号码 2 注"), std::string::npos);
}
