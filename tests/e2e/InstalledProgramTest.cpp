// This build installed into a temporary prefix: every file in its place, the desktop entry,
// metainfo and user units accepted by their validators, and the installed program, started
// through bin/quorvel, finding its archive and showing the draws of the installed data server.
#include "MainWindowChecks.h"
#include "XDisplay.h"

#include "core/Settings.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {
using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

const std::string kAppId = QUORVEL_APP_ID;

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Width and height from a PNG file's header, or {0, 0}.
std::pair<int, int> pngSize(const fs::path& file)
{
    const std::string bytes = readText(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    auto number = [&bytes](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            value = value * 256 + static_cast<unsigned char>(bytes[i]);
        }
        return value;
    };
    return {number(16), number(20)};
}

std::vector<int> iconSizes()
{
    std::vector<int> sizes;
    std::istringstream list(QUORVEL_ICON_SIZES);
    for (std::string size; std::getline(list, size, ',');) {
        sizes.push_back(std::stoi(size));
    }
    return sizes;
}

class InstalledProgram : public ::testing::Test {
protected:
    // One installation for the whole suite.
    static void SetUpTestSuite()
    {
        folder = new CTempFolder;
        prefix = folder->File("prefix");
        installStatus =
            commandStatus("'" QUORVEL_CMAKE_COMMAND "' --install '" QUORVEL_BUILD_DIR "' --prefix '" +
                              prefix.string() + "'",
                          &installLog);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installStatus, 0) << installLog; }

    static CTempFolder* folder;
    static fs::path prefix;
    static int installStatus;
    static std::string installLog;
};
CTempFolder* InstalledProgram::folder = nullptr;
fs::path InstalledProgram::prefix;
int InstalledProgram::installStatus = -1;
std::string InstalledProgram::installLog;

TEST_F(InstalledProgram, EveryFileIsInItsPlace)
{
    std::vector<std::string> files = {
        "lib/quorvel/quorvel",
        "lib/quorvel/resources.zip",
        "bin/quorvel-dataserver",
        "share/man/man1/quorvel.1.gz",
        "share/man/man1/quorvel-dataserver.1.gz",
        "share/doc/quorvel/README.md",
        "share/doc/quorvel/LICENSE",
        "share/doc/quorvel/copyright",
        "share/doc/quorvel-dataserver/copyright",
        "share/applications/" + kAppId + ".desktop",
        "share/metainfo/" + kAppId + ".metainfo.xml",
        "lib/systemd/user/quorvel-dataserver.socket",
        "lib/systemd/user/quorvel-dataserver.service",
    };
    if (QUORVEL_HAVE_BACKTEST) {
        files.push_back("bin/quorvel-backtest");
        files.push_back("share/man/man1/quorvel-backtest.1.gz");
    }
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    for (const char* program : {"lib/quorvel/quorvel", "bin/quorvel-dataserver"}) {
        EXPECT_NE(fs::status(prefix / program).permissions() & fs::perms::owner_exec, fs::perms::none)
            << program;
    }

    // bin/quorvel reaches the program in its private folder, by a relative link.
    ASSERT_TRUE(fs::is_symlink(prefix / "bin/quorvel"));
    EXPECT_TRUE(fs::read_symlink(prefix / "bin/quorvel").is_relative());
    EXPECT_EQ(fs::canonical(prefix / "bin/quorvel"), fs::canonical(prefix / "lib/quorvel/quorvel"));
    EXPECT_NE(readText(prefix / "share/doc/quorvel/LICENSE").find("MIT License"), std::string::npos);

    for (int size : iconSizes()) {
        const fs::path icon = prefix / "share/icons/hicolor" /
                              (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                              (kAppId + ".png");
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }

    // The service starts the server installed beside it.
    const std::string service = readText(prefix / "lib/systemd/user/quorvel-dataserver.service");
    EXPECT_NE(service.find("ExecStart=" + (prefix / "bin/quorvel-dataserver").string() + " "),
              std::string::npos)
        << service;
    const std::string socket = readText(prefix / "lib/systemd/user/quorvel-dataserver.socket");
    EXPECT_NE(socket.find("ListenStream=127.0.0.1:8614\n"), std::string::npos) << socket;
}

// The man pages are made from each program's --help: every option and command it lists is in
// the page, beside the hand-written description and examples.
TEST_F(InstalledProgram, ManPagesHoldEveryOptionAndCommandOfTheHelp)
{
    std::vector<std::string> programs = {"quorvel", "quorvel-dataserver"};
    if (QUORVEL_HAVE_BACKTEST)
        programs.push_back("quorvel-backtest");
    const std::regex option(R"((^|[ \[,|])(--[a-z][a-z-]+))");
    const std::regex command(R"(^  ([a-z][a-z-]+)( |$))"); // "  add-notice BUILD ..."
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const std::string help = commandOutput("'" + (prefix / "bin" / program).string() + "' --help");
        std::string page = commandOutput("gzip -dc '" + (prefix / "share/man/man1" / program).string() + ".1.gz'");
        page = std::regex_replace(page, std::regex(R"(\\-)"), "-"); // roff writes a minus as \-
        std::vector<std::string> named;
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) {
            for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
                named.push_back((*it)[2]);
            if (std::smatch m; std::regex_search(line, m, command))
                named.push_back(m[1]);
        }
        EXPECT_GE(named.size(), 2u) << help;
        for (const std::string& name : named)
            EXPECT_NE(page.find(name), std::string::npos) << name;
        for (const char* section : {".SH DESCRIPTION", ".SH OPTIONS", ".SH EXAMPLES", ".SH \"SEE ALSO\""})
            EXPECT_NE(page.find(section), std::string::npos) << section;
    }
}

TEST_F(InstalledProgram, DesktopEntryMetainfoAndUnitsPassTheirValidators)
{
    const fs::path desktop = prefix / "share/applications" / (kAppId + ".desktop");
    const fs::path metainfo = prefix / "share/metainfo" / (kAppId + ".metainfo.xml");
    std::string out;
    EXPECT_EQ(commandStatus("desktop-file-validate '" + desktop.string() + "'", &out), 0) << out;
    EXPECT_EQ(out, "") << "no hints either";
    EXPECT_EQ(commandStatus("appstreamcli validate --no-net --strict '" + metainfo.string() + "'", &out), 0)
        << out;

    // Chinese and English, the icon, and the task list's match for the windows' class.
    const std::string entry = readText(desktop);
    for (const std::string line : {"Name=Quorvel", "Name[zh_CN]=", "Comment=", "Comment[zh_CN]=",
                                   "Categories=", "Exec=quorvel", "StartupWMClass=quorvel"}) {
        EXPECT_NE(entry.find("\n" + line), std::string::npos) << line;
    }
    EXPECT_NE(entry.find("\nIcon=" + kAppId + "\n"), std::string::npos);

    // The units as systemd reads them (its own manager in a runtime folder of the test's own).
    CTempFolder runtime;
    fs::permissions(runtime.File(""), fs::perms::owner_all);
    const std::string units = (prefix / "lib/systemd/user").string();
    EXPECT_EQ(commandStatus("XDG_RUNTIME_DIR='" + runtime.File("") +
                                "' systemd-analyze verify --user --man=no '" + units +
                                "/quorvel-dataserver.socket' '" + units + "/quorvel-dataserver.service'",
                            &out),
              0)
        << out;
    EXPECT_EQ(out, "") << "systemd has no remarks";
}

// The compiled-in data server as host and port, when it is a plain HTTP address on this machine.
std::optional<std::pair<std::string, std::string>> localServerAddress()
{
    const std::wstring wide = settings::dataServerBaseUrl;
    const std::string url(wide.begin(), wide.end()); // an ASCII address
    std::smatch parts;
    if (!std::regex_match(url, parts, std::regex(R"(http://(127\.[0-9.]+):([0-9]+)/?)"))) {
        return std::nullopt;
    }
    return std::make_pair(parts[1].str(), parts[2].str());
}

TEST_F(InstalledProgram, RunsFromThePrefixAndShowsTheInstalledServersDraws)
{
    if (!haveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
    }
    const auto address = localServerAddress();
    if (!address) {
        GTEST_SKIP() << "the program is built for a data server elsewhere";
    }
    std::string out;
    // The program's address is fixed at build time: a network of its own (own loopback) lets
    // the installed server take exactly that port without touching the machine's.
    if (commandStatus("unshare --user --map-root-user --net true", &out) != 0) {
        GTEST_SKIP() << "no private network namespace here: " << out;
    }
    CXDisplay x;
    ASSERT_TRUE(x.Running()) << "no free X display";
    x.MoveMouse(2, 2);

    // Inside: loopback up, the installed server on the program's address, then the program
    // through bin/quorvel with arguments that must change nothing (Qt's own included).
    const std::string script = R"(
        ip link set lo up || exit 90
        "$1/bin/quorvel-dataserver" --listen "$3" --port "$4" --database "$2/dataserver.sqlite3" &
        server=$!
        for _ in $(seq 1 200); do (exec 3<>"/dev/tcp/$3/$4") 2>/dev/null && break; sleep 0.1; done
        "$1/bin/quorvel" -platform offscreen --ignored-option
        code=$?
        kill $server; wait $server
        exit $code)";
    // Desktops look for icons in $XDG_DATA_DIRS/icons: the prefix's share folder first.
    std::vector<std::string> environment = programEnvironment(x);
    environment.push_back("XDG_DATA_DIRS=" + (prefix / "share").string() + ":/usr/share");
    CChildProcess run({"/usr/bin/unshare", "--user", "--map-root-user", "--net", "/bin/bash", "-c", script,
                       "bash", prefix.string(), folder->File(""), address->first, address->second},
                      environment);

    const auto id = waitFor([&x] { return x.FindWindow("Quorvel 14"); }, 90s);
    ASSERT_TRUE(id) << "the installed program showed no main window on the display: " << run.ErrorText();
    const auto window = x.Geometry(*id);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, 704) << "the layout from the archive sized the window";
    EXPECT_EQ(window->height, 520);
    std::this_thread::sleep_for(1500ms);
    const CShot shot = x.Screenshot("installed-program");
    ASSERT_FALSE(shot.Empty());
    const CCellCount cells = newestDrawCells(shot, *window);
    EXPECT_EQ(cells.red, 6) << "the newest draw of the installed server";
    EXPECT_EQ(cells.blue, 1);
    EXPECT_NE(run.ErrorText().find("list_data14"), std::string::npos)
        << "the feed came from the installed server";

    // The task list matches windows to the desktop entry by their class, and finds the
    // installed icon on the window itself.
    EXPECT_NE(x.Property(*id, "WM_CLASS").find("\"quorvel\""), std::string::npos)
        << x.Property(*id, "WM_CLASS");
    EXPECT_NE(x.Property(*id, "_NET_WM_ICON"), "") << "no icon on the window";

    x.Click(window->x + kCloseX, window->y + kCloseY);
    const auto code = run.WaitForExit(30s);
    ASSERT_TRUE(code) << "the close button did not end the program";
    EXPECT_EQ(*code, 0) << run.ErrorText();
}

} // namespace
