// The data server program's sync commands as an operator runs them: sync stores the source,
// status --check answers by its exit status, and serve --sync follows the stored source.
#include "ResultsSource.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

const std::string program = QUORVEL_BIN_DIR "/quorvel-dataserver";

// Standard output and error of one command, then "[exit N]".
std::string run(const std::string& database, const std::string& arguments)
{
    return commandOutput("'" + program + "' --database '" + database + "' " + arguments +
                         " 2>&1; echo \"[exit $?]\"");
}

TEST(DataServerProgram, SyncStoresTheSourceAndServeSyncFollowsIt)
{
    CResultsSource source;
    source.SetDraws({noticeDraw("2024078", "2024-07-09(二)", "05,09,14,21,22,26", "12", "2329005428"),
                     noticeDraw("2024077", "2024-07-07(日)", "01,04,06,14,17,22", "08", "2382512560")});
    const CTempFolder folder;
    const std::string database = folder.File("data.sqlite3");

    std::string out = run(database, "serve --sync");
    EXPECT_NE(out.find("no results source stored"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 2]"), std::string::npos) << out;

    out = run(database, "sync --source '" + source.Url() + "'");
    EXPECT_NE(out.find("sync: 1 page, 2 draws read: 2 added"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 0]"), std::string::npos) << out;

    out = run(database, "status --check"); // results of 2024 are long overdue
    EXPECT_NE(out.find("freshness: overdue"), std::string::npos) << out;
    EXPECT_NE(out.find("[exit 1]"), std::string::npos) << out;

    const int asked = source.Requests();
    CChildProcess serve({program, "--database", database, "--port", "0", "serve", "--sync"});
    ASSERT_TRUE(serve.Started());
    ASSERT_TRUE(serve.WaitForError("sync: 1 page", std::chrono::seconds(60))) << serve.ErrorText();
    EXPECT_GT(source.Requests(), asked); // the catch-up at start-up
    EXPECT_EQ(serve.ErrorText().find("name=ssq"), std::string::npos) << serve.ErrorText();
    kill(serve.Pid(), SIGTERM);
    EXPECT_EQ(serve.WaitForExit(std::chrono::seconds(60)), 0);
}

} // namespace
