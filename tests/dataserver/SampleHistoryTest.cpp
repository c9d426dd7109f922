// The generated sample history of a server without real results.
#include "TestDataServer.h"

#include "core/LotteryRules.h"
#include "dataserver/store/HistoryImport.h"
#include "dataserver/store/SampleHistory.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>

namespace {

// Finds a draw by its day, which is winner[3]. The result is null when no draw fell on that day,
// and the tests dereference it unchecked, so they must ask for days that are known draw days.
const CStoredDraw* drawOf(const std::vector<CStoredDraw>& draws, std::int32_t day)
{
    for (const CStoredDraw& draw : draws)
        if (draw.winner[3] == day)
            return &draw;
    return nullptr;
}

// Walks the calendar beside the generated list. The zone is set before the first time is made from
// local date and hour, because the draw time of 21:30 is a local one.
TEST(SampleHistory, DrawsOnTuesdayThursdaySundayNumberedFromOneEachYear)
{
    CLocalTimeZone zone("Asia/Shanghai");
    const std::vector<CStoredDraw> draws = sampleHistory(CLocalTimeZone::At(2025, 1, 7, 22, 0));
    ASSERT_FALSE(draws.empty());
    // The two middle values are compared with themselves, so this checks the issue 23001 and the
    // day, 1 January 2023, a Sunday.
    EXPECT_EQ(draws.front().winner,
              (WinnerRecord{23001, draws.front().winner[1], draws.front().winner[2], 20230101}));

    // Every draw day between the first and the last is there, in order, and nothing else.
    std::int64_t expectedDay = dayIndex(20230101);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        // Skips to the next draw day, which the draw at this position must match. A draw that is
        // missing, extra or out of order makes the two days differ at that point.
        while (!isDrawWeekday(weekdayOfDay(dayFromIndex(expectedDay))))
            ++expectedDay;
        ASSERT_EQ(draws[i].winner[3], dayFromIndex(expectedDay)) << i;
        ++expectedDay;
        const std::int32_t issue = draws[i].numbers[0];
        // Within a year the issue grows by one. At the very first draw and at each change of year
        // its last three digits must be 001.
        if (i > 0 && draws[i].winner[3] / 10000 == draws[i - 1].winner[3] / 10000)
            ASSERT_EQ(issue, draws[i - 1].numbers[0] + 1) << i;
        else
            ASSERT_EQ(issue % 1000, 1) << i;
        // The leading digits are the year: 20240102 / 10000 % 100 is 24, as in issue 24001.
        ASSERT_EQ(issue / 1000, draws[i].winner[3] / 10000 % 100) << i;
    }
    // 2023 and 2024 each had 157 Tuesdays, Thursdays and Sundays.
    EXPECT_EQ(drawOf(draws, 20231231)->numbers[0], 23157);
    EXPECT_EQ(drawOf(draws, 20241231)->numbers[0], 24157);
    EXPECT_EQ(drawOf(draws, 20250102)->numbers[0], 25001);
    EXPECT_EQ(draws.back().numbers[0], 25003); // Tuesday 7 January, drawn at 21:30
    // One minute before the Tuesday draw the list still ends with Sunday 5 January, issue 25002.
    EXPECT_EQ(sampleHistory(CLocalTimeZone::At(2025, 1, 7, 21, 29)).back().numbers[0], 25002);
}

TEST(SampleHistory, NumbersAndJackpotsArePlausibleAndRepeatable)
{
    CLocalTimeZone zone("Asia/Shanghai");
    const std::vector<CStoredDraw> draws = sampleHistory(CLocalTimeZone::At(2026, 3, 1));
    EXPECT_GT(draws.size(), 300u);
    int withWinners = 0;
    for (const CStoredDraw& draw : draws) {
        const std::array<std::int32_t, 6> reds{draw.numbers[1], draw.numbers[2], draw.numbers[3],
                                               draw.numbers[4], draw.numbers[5], draw.numbers[6]};
        ASSERT_EQ(numbersProblem(reds, draw.numbers[7]), nullptr) << draw.numbers[0];
        ASSERT_TRUE(std::is_sorted(reds.begin(), reds.end()));
        // No winners and no prize must go together: either both values are zero or neither is.
        ASSERT_EQ(draw.winner[1] == 0, draw.winner[2] == 0) << draw.numbers[0];
        ASSERT_LE(draw.winner[2], 10000000);
        withWinners += draw.winner[1] > 0;
        // The largest signed 32-bit value.
        ASSERT_LE(samplePool(draw.numbers[0]), 2147483647);
    }
    // More than a third of the draws have winners, yet not all, so a feed built from the sample
    // shows both kinds.
    EXPECT_GT(withWinners, static_cast<int>(draws.size()) / 3);
    EXPECT_LT(withWinners, static_cast<int>(draws.size()));
    // A history extended later agrees with the one made first.
    const std::vector<CStoredDraw> later = sampleHistory(CLocalTimeZone::At(2026, 3, 20));
    EXPECT_EQ(drawOf(later, 20260226)->numbers, drawOf(draws, 20260226)->numbers);
}

// The members are built in the order they are declared, so the clock exists before the server
// takes its function, and the zone is set before any time is computed. A skipped base SetUp leaves
// the store unprepared.
class SampleMode : public CBothStores {
protected:
    void SetUp() override
    {
        CBothStores::SetUp();
        if (IsSkipped())
            return;
        // Must come before PrepareStore, which fills the sample up to the time this clock gives.
        clock.Set(CLocalTimeZone::At(2025, 1, 7, 22, 0)); // after the Tuesday draw 25003
        ASSERT_TRUE(server.Service().PrepareStore(CStoreStart{true, {}}));
    }
    CLocalTimeZone zone{"Asia/Shanghai"};
    CTestClock clock;
    CTestDataServer server{GetParam(), clock.Function()};
};
QUORVEL_BOTH_STORES(SampleMode);

TEST_P(SampleMode, EmptyStoreServesSampleWithNotice)
{
    const std::optional<CStoreStatus> status = server.Store().Status();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->sample);
    // Two years of 157 draws and three in January 2025 make 317.
    EXPECT_GT(status->draws, 300);
    EXPECT_EQ(status->newestIssue, 25003);
    EXPECT_GT(status->prizePool, 0);

    server.Start();
    httplib::Client client("127.0.0.1", server.Port());
    const auto feed = client.Get("/index.php/Index/list_data14/uid/5");
    ASSERT_TRUE(feed);
    EXPECT_NE(feed->body.find("<poster><build>140224</build><msg>示例数据：尚未导入真实开奖结果</msg>"),
              std::string::npos);
    EXPECT_NE(feed->body.find("<draw>25003</draw>"), std::string::npos);
}

// Moves the clock by hand and calls ExtendSample itself. A call with no new draw time behind it
// adds nothing, and one call catches up on several: Thursday's 25004 and Sunday's 25005 arrive
// together.
TEST_P(SampleMode, DrawsKeepComingAsDrawTimesPass)
{
    server.Service().ExtendSample();
    EXPECT_EQ(server.Store().Status()->newestIssue, 25003);
    clock.Set(CLocalTimeZone::At(2025, 1, 9, 21, 29)); // Thursday, a minute before the draw
    server.Service().ExtendSample();
    EXPECT_EQ(server.Store().Status()->newestIssue, 25003);
    clock.Set(CLocalTimeZone::At(2025, 1, 12, 21, 31)); // past Thursday's and Sunday's draws
    server.Service().ExtendSample();
    const std::optional<CStoreStatus> status = server.Store().Status();
    EXPECT_EQ(status->newestIssue, 25005);
    EXPECT_EQ(status->newestDay, 20250112);
    EXPECT_EQ(status->prizePool, samplePool(25005));
}

// Two real draws must displace the 317 generated ones, and later calls of ExtendSample must leave
// them alone.
TEST_P(SampleMode, ImportOfRealResultsReplacesTheSample)
{
    // After the six sorted reds and the blue number, the same six reds follow in another order.
    // The year is shortened on import, 2024151 to 24151.
    const std::string text =
        "2024150 2024-12-19 02 08 11 19 26 30 05 19 02 11 08 30 26 300 900000 2 7000000 1 1 1 1 1 1 1 1 1 1\n"
        "2024151 2024-12-22 01 09 13 20 27 33 12 27 01 09 33 13 20 300 950000 0 0 1 1 1 1 1 1 1 1 1 1\n";
    const CImportReport report = importHistory(server.Store(), text);
    ASSERT_TRUE(report.stored) << report.error;
    // The limit of 1000 is far above two, so leftover sample draws would show in the count.
    const std::optional<CFeedSnapshot> feed = server.Store().ReadFeed(0, 1000);
    ASSERT_TRUE(feed);
    EXPECT_FALSE(feed->sample);
    ASSERT_EQ(feed->draws.size(), 2u);
    // The newest draw comes first, although it is the second line of the text. Its pool, 950000,
    // is the one the store now reports.
    EXPECT_EQ(feed->draws[0].numbers, (DrawRecord{24151, 1, 9, 13, 20, 27, 33, 12}));
    EXPECT_EQ(feed->prizePool, 950000);

    // No sample draw comes back, and the feed carries no sample notice.
    clock.Set(CLocalTimeZone::At(2025, 2, 1));
    server.Service().ExtendSample();
    EXPECT_EQ(server.Store().Status()->draws, 2);
    server.Start();
    httplib::Client client("127.0.0.1", server.Port());
    const auto served = client.Get("/index.php/Index/list_data14/uid/5");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body.find("140224"), std::string::npos);
}

} // namespace
