// The numbers of the backtest's command line: what each option takes and what it refuses.
#include "backtest/BacktestOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses the words as a command line, with the program name in front and a database behind them,
// so that a case is not refused for lacking draws.
CBacktestOptions parsed(std::vector<std::string> words)
{
    words.insert(words.begin(), "quorvel-backtest");
    words.insert(words.end(), {"--database", "draws.sqlite3"}); // a run needs its draws
    // The pointers borrow the strings' own buffers, so words must not change from here until the
    // parser returns; both inserts therefore come first.
    std::vector<const char*> argv;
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
    // Many rows sit on the two sides of a limit: a seed ends at 2^63 - 1, threads at 1024, a count
    // of seeds at 100. A sign is refused even where the value would be in range, as in -0 and +5.
    // A lone number after --seeds is a count and starts at 2, while commas make it a list of
    // seeds. The last row refuses several seeds together with a shard.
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
        {{"--shard", "1/1"}, true},
        {{"--shard", "3/4"}, true},
        {{"--shard", "0/4"}, false},
        {{"--shard", "5/4"}, false},
        {{"--shard", "2"}, false},
        {{"--shard", "2/"}, false},
        {{"--shard", "-1/4"}, false},
        {{"--seeds", "2"}, true},
        {{"--seeds", "100"}, true},
        {{"--seeds", "1"}, false},
        {{"--seeds", "101"}, false},
        {{"--seeds", "3,4,9"}, true},
        {{"--seeds", "3,,9"}, false},
        {{"--seeds", "3,x"}, false},
        {{"--seeds", "2", "--shard", "1/2"}, false},
    };
    for (const Case& c : cases) {
        const CBacktestOptions options = parsed(c.words);
        // An empty error is the parser's sign of success. The --name=value form is a single word,
        // hence the size test before words[1].
        EXPECT_EQ(options.error.empty(), c.taken)
            << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "") << ": " << options.error;
    }
    const CBacktestOptions options =
        parsed({"--seed", "42", "--threads", "3", "--from", "2024010", "--to=2024078"});
    EXPECT_EQ(options.seed, 42u);
    EXPECT_EQ(options.threads, 3);
    EXPECT_EQ(options.from, 2024010);
    EXPECT_EQ(options.to, 2024078);
    // A count runs upwards from --seed: 3 seeds from 5 are 5, 6 and 7.
    EXPECT_EQ(parsed({"--seed", "5", "--seeds", "3"}).seeds, (std::vector<std::uint64_t>{5, 6, 7}));
    // In a list, the 2 given by --seed moves to the front and is not repeated, while 9 and 5 keep
    // their order.
    EXPECT_EQ(parsed({"--seeds", "9,2,5", "--seed", "2"}).seeds, (std::vector<std::uint64_t>{2, 9, 5}))
        << "--seed's first, each once";
    const CBacktestOptions shard = parsed({"--shard", "2/5"});
    EXPECT_EQ(shard.shard, 2);
    EXPECT_EQ(shard.shards, 5);
}

TEST(BacktestOptions, MergeTakesPartsAndOnlyTheOutputs)
{
    // Unlike parsed, this adds no --database, because merge refuses that option.
    const auto merge = [](std::vector<std::string> words) {
        words.insert(words.begin(), {"quorvel-backtest", "merge"});
        std::vector<const char*> argv;
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        return parseBacktestOptions(static_cast<int>(argv.size()), argv.data());
    };
    const CBacktestOptions options = merge({"a.json", "b.json", "--json", "all.json"});
    EXPECT_TRUE(options.error.empty()) << options.error;
    EXPECT_TRUE(options.merge);
    EXPECT_EQ(options.mergeParts, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(options.jsonFile, "all.json");
    EXPECT_FALSE(merge({}).error.empty());
    EXPECT_FALSE(merge({"a.json", "--from", "2024001"}).error.empty());
    EXPECT_FALSE(merge({"a.json", "--database", "x.sqlite3"}).error.empty());
}

} // namespace
