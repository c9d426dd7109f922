// The numbers of the backtest's command line: what each option takes and what it refuses.
#include "backtest/BacktestOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the words between the program name and a valid --database option, so that a refusal comes
// from the words under test.
CBacktestOptions parsed(std::vector<std::string> words)
{
    words.insert(words.begin(), "quorvel-backtest");
    words.insert(words.end(), {"--database", "draws.sqlite3"}); // a run needs its draws
    std::vector<const char*> argv;
    // The pointers refer into the strings of words, so they are taken only after both inserts,
    // which can move the strings.
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    return parseBacktestOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(BacktestOptions, NumbersAreWholeAndInRange)
{
    struct Case {
        std::vector<std::string> words;
        bool taken;
    };
    // The cases sit on both sides of each limit: 2^63 - 1 is taken as a seed and 2^63 is not. A
    // sign is refused even where the value would fit, as in -0 and +5. An issue is seven digits,
    // and 2024000 fails because its last three digits are zero.
    const Case cases[] = {
        {{"--seed", "0"}, true},
        {{"--seed=9223372036854775807"}, true},
        {{"--seed", "9223372036854775808"}, false},
        {{"--seed", "-1"}, false},
        {{"--seed", "-0"}, false},
        {{"--seed", "+5"}, false},
        {{"--seed", "5x"}, false},
        {{"--seed", ""}, false},
        {{"--threads", "1"}, true},
        {{"--threads", "1024"}, true},
        {{"--threads", "0"}, false},
        {{"--threads", "1025"}, false},
        {{"--from", "2024078"}, true},
        {{"--from", "1900001"}, true},
        {{"--from", "1899999"}, false},
        {{"--from", "2024000"}, false},
        {{"--to", "202407"}, false},
        {{"--to", "-202407"}, false},
        {{"--to", "20240780"}, false},
    };
    for (const Case& c : cases) {
        const CBacktestOptions options = parsed(c.words);
        EXPECT_EQ(options.error.empty(), c.taken)
            << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "") << ": " << options.error;
    }
    // Mixes the two spellings, a separate word and an equals sign.
    const CBacktestOptions options =
        parsed({"--seed", "42", "--threads", "3", "--from", "2024010", "--to=2024078"});
    EXPECT_EQ(options.seed, 42u);
    EXPECT_EQ(options.threads, 3);
    EXPECT_EQ(options.from, 2024010);
    EXPECT_EQ(options.to, 2024078);
}

} // namespace
