// The program's command line and its layout archive: --help and --version answer without a
// window (nor a display), other arguments do not stop the start, and a program without a
// readable resources.zip beside it says so on standard error and in a small window, then ends
// with exit code 1.
#include "MainWindowChecks.h"
#include "XDisplay.h"

#include "core/ProgramOptions.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
using namespace std::chrono_literals;
using namespace e2e;

const std::string kProgram = QUORVEL_BIN_DIR "/quorvel";

// Standard output and error of the program run without any display, then "[exit N]".
std::string runWithoutDisplay(const std::string& arguments)
{
    return commandOutput("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + kProgram + "' " +
                         arguments + " 2>&1; echo \"[exit $?]\"");
}

TEST(ProgramCommandLine, HelpAndVersionAnswerWithoutAWindow)
{
    const struct {
        const char* arguments;
        std::string answer;
    } cases[] = {
        {"--help", programUsageText()},
        {"-h", programUsageText()},
        {"--version", programVersionText()},
        {"--version --help", programVersionText()}, // the first argument decides
        {"--help ignored words", programUsageText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Without a display Qt could not even start: answering proves no window was tried.
        EXPECT_EQ(runWithoutDisplay(c.arguments), c.answer + "[exit 0]\n");
    }
    EXPECT_NE(programUsageText().find("Usage: quorvel"), std::string::npos);
    EXPECT_EQ(programVersionText(), "quorvel " QUORVEL_VERSION " (build " QUORVEL_BUILD ")\n");
}

// The program and its two tools answer --help and --version alike: on standard output, exit
// status 0, the first of the two deciding; --version names the release and the program's build.
TEST(ProgramCommandLine, EveryProgramOfTheReleaseAnswersHelpAndVersionAlike)
{
    std::vector<std::string> programs = {"quorvel", "quorvel-dataserver"};
    if (QUORVEL_HAVE_BACKTEST)
        programs.push_back("quorvel-backtest");
    for (const std::string& name : programs) {
        SCOPED_TRACE(name);
        const auto run = [&name](const std::string& arguments) {
            return commandOutput("env -u DISPLAY -u WAYLAND_DISPLAY '" QUORVEL_BIN_DIR "/" + name + "' " +
                                 arguments + " 2>/dev/null; echo \"[exit $?]\"");
        };
        const std::string version = name + " " QUORVEL_VERSION " (build " QUORVEL_BUILD ")\n[exit 0]\n";
        EXPECT_EQ(run("--version"), version);
        EXPECT_EQ(run("--version --help"), version);
        const std::string help = run("--help");
        EXPECT_EQ(help.rfind("Usage: " + name + " ", 0), 0u) << help;
        EXPECT_TRUE(help.ends_with("\n[exit 0]\n")) << help;
        EXPECT_NE(help.find("--version"), std::string::npos) << "the help names both options";
        EXPECT_EQ(run("-h"), help);
        EXPECT_EQ(run("--help --version"), help);
    }
}

TEST(ProgramCommandLine, OtherArgumentsAreNoOptionsAndTheProgramStarts)
{
    for (const char* arguments : {"--verbose", "help", "'--help me'", "-- --help", "file.txt --version"}) {
        SCOPED_TRACE(arguments);
        // It goes on to open its windows, which fails here for want of a display.
        const std::string out = runWithoutDisplay(arguments);
        EXPECT_EQ(out.find("Usage:"), std::string::npos) << out;
        EXPECT_EQ(out.find("quorvel " QUORVEL_VERSION), std::string::npos) << out;
        EXPECT_EQ(out.find("[exit 0]"), std::string::npos) << out;
    }
}

class MissingArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveDisplayTools()) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        }
        x = std::make_unique<CXDisplay>();
        ASSERT_TRUE(x->Running()) << "no free X display";
    }

    // Runs a copy of the program from a folder that holds `archive` as its resources.zip (none
    // when empty); expects the message, closes its window with the keyboard, returns the code.
    void ExpectMessageAndExitCode(const std::string& archive)
    {
        CTempFolder folder;
        const std::string copy = folder.File("quorvel");
        std::filesystem::copy_file(kProgram, copy);
        if (!archive.empty()) {
            std::ofstream(folder.File("resources.zip"), std::ios::binary) << archive;
        }
        CChildProcess program({copy}, programEnvironment(*x));
        const std::string message = "cannot read the window layouts from " + folder.File("resources.zip");
        EXPECT_TRUE(program.WaitForError(message, 60s)) << program.ErrorText();
        const auto box = waitFor([this] { return x->FindWindow("Quorvel"); }, 30s);
        ASSERT_TRUE(box) << "no message window";
        EXPECT_FALSE(x->FindWindow("Banner")) << "no splash without layouts";
        EXPECT_FALSE(x->FindWindow("Quorvel 14")) << "no empty main window";
        x->PressKey(*box, "Return");
        const auto code = program.WaitForExit(30s);
        ASSERT_TRUE(code) << "the message window did not close";
        EXPECT_EQ(*code, 1) << program.ErrorText();
    }

    std::unique_ptr<CXDisplay> x;
};

TEST_F(MissingArchive, NoArchiveBesideTheProgram)
{
    ExpectMessageAndExitCode("");
}

TEST_F(MissingArchive, AnArchiveThatIsNoZipFile)
{
    ExpectMessageAndExitCode("this is not a zip archive");
}

} // namespace
