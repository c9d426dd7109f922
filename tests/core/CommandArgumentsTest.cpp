/*
 * Checks the helpers command-line tools share: reading an option's value, refusing a bad command
 * line and naming the signals that stop a program.
 */
#include "core/CommandArguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// After the call, i stands on the last argument used: 2 for "--seed 7", 1 for "--seed=7". A
// missing value still counts as taken, so a caller has to look at error as well as the result.
struct COptionCase {
    std::vector<const char*> argv; // argv[0] is the tool, argv[1] the argument read
    bool taken;
    const char* value;
    int next; // i after the call
    const char* error;
};

TEST(CommandArguments, OptionValueSeparateOrAfterAnEqualsSign)
{
    // clang-format off
    const COptionCase cases[] = {
        {{"tool", "--seed", "7", "x"}, true,  "7",    2, ""},
        {{"tool", "--seed=7", "x"},    true,  "7",    1, ""},
        {{"tool", "--seed="},          true,  "",     1, ""},
        {{"tool", "--seed=a=b"},       true,  "a=b",  1, ""},
        {{"tool", "--seed", "--to"},   true,  "--to", 2, ""}, // a value may look like an option
        {{"tool", "--seed"},           true,  "",     1, "--seed needs a value"},
        {{"tool", "--seeds", "7"},     false, "",     1, ""},
        {{"tool", "--see", "7"},       false, "",     1, ""},
        {{"tool", "seed", "7"},        false, "",     1, ""},
    };
    // clang-format on
    for (const COptionCase& c : cases) {
        SCOPED_TRACE(c.argv[1]);
        int i = 1;
        // Fresh strings for each case show that an option that is not taken leaves both empty.
        std::string value, error;
        EXPECT_EQ(optionValue("--seed", static_cast<int>(c.argv.size()), c.argv.data(), i, value, error),
                  c.taken);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(i, c.next);
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandArguments, ARefusedCommandLineSaysWhyAndWhereHelpIs)
{
    std::ostringstream err;
    // The result is 2, and the message goes to the stream passed in.
    EXPECT_EQ(refuseCommandLine("quorvel-tool", "unknown option --x", err), 2);
    EXPECT_EQ(err.str(), "quorvel-tool: unknown option --x\nTry quorvel-tool --help\n");
}

TEST(CommandArguments, StopSignalsAreInterruptAndTerminate)
{
    const sigset_t set = stopSignals();
    // sigismember returns -1 on failure, so the exact 1 or 0 is compared.
    EXPECT_EQ(sigismember(&set, SIGINT), 1);
    EXPECT_EQ(sigismember(&set, SIGTERM), 1);
    EXPECT_EQ(sigismember(&set, SIGHUP), 0);
    EXPECT_EQ(sigismember(&set, SIGPIPE), 0);
}

} // namespace
