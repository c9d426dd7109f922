// The address the hand-off builds, opened in a real browser against the stand-in data server.
#include "ChildProcess.h"
#include "WindowTestSupport.h"

#include "core/Settings.h"
#include "frames/PredictionHandOff.h"
#include "server/TextDecoding.h"

#include <array>
#include <filesystem>
#include <random>

using namespace frames_test;

namespace {

std::string findChromium()
{
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::string dumpDom(const std::string& chromium, const std::string& profile, const std::string& url)
{
    std::string command =
        "timeout 60 " + chromium +
        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --user-data-dir=" +
        profile;
    if (geteuid() == 0) {
        command += " --no-sandbox"; // the sandbox refuses to run as root
    }
    command += " --dump-dom '" + url + "' 2>/dev/null";
    std::string dom;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            dom.append(buffer.data(), got);
        }
        pclose(pipe);
    }
    return dom;
}

} // namespace

TEST(BettingSiteInBrowser, ConfirmPageListsTheHandedOffTicketsNewestFirst)
{
    const std::string chromium = findChromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "chromium is not installed";
    }
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() / ("quorvel-bet-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    CChildProcess server({QUORVEL_BIN_DIR "/quorvel-dataserver", "--port", "0", "--database",
                          (folder / "data.sqlite3").string()});
    ASSERT_TRUE(server.WaitForError(" port ", std::chrono::seconds(20))) << server.ErrorText();
    const std::string log = server.ErrorText();
    const std::string port = log.substr(log.find("listening on 127.0.0.1 port ") + 28);
    const std::string base = "http://127.0.0.1:" + std::to_string(std::stoi(port));

    resetAppState();
    AppState.nextDraw = 14025;
    {
        auto lock = lockPredictionList();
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

    const std::string dom = dumpDom(chromium, (folder / "profile").string(), url);
    std::filesystem::remove_all(folder);
    ASSERT_FALSE(dom.empty()) << "chromium gave no page";
    const auto newest = dom.find("data-ticket=\"03,07,12,19,25,31#09\"");
    const auto older = dom.find("data-ticket=\"01,02,03,04,05,06#16\"");
    ASSERT_NE(newest, std::string::npos) << dom;
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newest, older);
    EXPECT_EQ(dom.find("09,10,11,12,13,14"), std::string::npos) << "an older draw's prediction stays home";
    EXPECT_NE(dom.find("有效号码 2 注"), std::string::npos);
}
