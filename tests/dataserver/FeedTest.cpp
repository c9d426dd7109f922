// The program's own feed reader against what the data server serves.
#include "TestDataServer.h"

#include "core/AppState.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"
#include "server/FeedReader.h"
#include "server/ServerAddress.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <limits>

namespace {

// Builds a draw whose numbers follow from the issue alone, so a test can compute again what it
// stored. The first red lies in 1..20 and the others rise by 2 to at most 30, the blue in 1..16,
// so each draw is valid: 24120 gives reds 1, 3, 5, 7, 9, 11 and blue 9.
CStoredDraw drawOn(std::int32_t day, std::int32_t issue, std::int32_t winners, std::int32_t bonus)
{
    CStoredDraw draw;
    const std::int32_t r = issue % 20 + 1;
    draw.numbers = {issue, r, r + 2, r + 4, r + 6, r + 8, r + 10, issue % 16 + 1};
    draw.winner = {issue, winners, bonus, day};
    // Marks winners and bonus as known, so a 0 in them is served as a published 0.
    draw.source = DrawSource::withPrizes;
    return draw;
}

// 120 draws on consecutive draw days of 2024, stored out of order.
std::vector<CStoredDraw> draws2024()
{
    std::vector<CStoredDraw> draws;
    int n = 0;
    // The count of draws ends the loop, not a date; d walks over calendar days and n grows on draw
    // days only.
    for (std::int64_t d = dayIndex(20240101); n < 120; ++d) {
        const std::int32_t day = dayFromIndex(d);
        if (isDrawWeekday(weekdayOfDay(day))) {
            ++n;
            // Winners cycle through 1, 2, 3, 0. Draw 119 has 3 winners and a bonus of 5000119,
            // draw 120 has none and a bonus of 0.
            draws.push_back(drawOn(day, shortIssue(2024, n), n % 4, n % 4 ? 5000000 + n : 0));
        }
    }
    // Leaves draws 1 to 40 ascending, followed by 120 down to 41, so the feed's order cannot come
    // from the order of storing.
    std::reverse(draws.begin() + 40, draws.end());
    return draws;
}

// An upload of two entries. The callers pass a firstRed below 9, which keeps the first entry's
// reds ascending.
CUploadForm upload(std::int32_t uid, std::int32_t day, std::int32_t draw, std::int32_t firstRed)
{
    CUploadForm form;
    form.uid = uid;
    form.day = day;
    form.draw = draw;
    form.entries.push_back({firstRed, 9, 14, 20, 27, 33, 16});
    form.entries.push_back({2, 1, 3, 4, 5, 6, 1}); // reds as sent, not sorted
    return form;
}

// Runs each test against both kinds of store, with the same draws, pool and uploads in place and
// the program's reader pointed at the test server.
class DataServerFeed : public CBothStores {
protected:
    void SetUp() override
    {
        CBothStores::SetUp();
        // A skip in the base's SetUp ends only that function, so this one has to return by itself.
        if (IsSkipped())
            return;
        clock.Set(CLocalTimeZone::At(2024, 9, 1, 12));
        ASSERT_TRUE(server.Store().MergeDraws(draws2024(), std::nullopt));
        // Comes after the merge because a pool belongs to the draw that is newest when it is set.
        ASSERT_TRUE(server.Store().SetPrizePool(123456789));
        // Uid 777 uploads before and after 778, and both upload for draw 24091, so neither
        // position nor draw number can stand in for the uid.
        ASSERT_TRUE(server.Store().AddPredictions(upload(777, 20240801, 24090, 1), 0));
        ASSERT_TRUE(server.Store().AddPredictions(upload(778, 20240802, 24091, 8), 0));
        ASSERT_TRUE(server.Store().AddPredictions(upload(777, 20240803, 24091, 7), 0));
        server.Start();
        setDataServerBaseUrl(server.WideBaseUrl());
    }
    CFreshAppState fresh;
    CLocalTimeZone zone{"Asia/Shanghai"};
    CTestClock clock;
    // Declared after the clock because it takes the clock's function: the clock is built first and
    // destroyed last.
    CTestDataServer server{GetParam(), clock.Function()};
};
QUORVEL_BOTH_STORES(DataServerFeed);

TEST_P(DataServerFeed, ProgramReadsDrawsJackpotsPoolAndClock)
{
    uid = 777;
    readDataFeed(fetchDataFeed());

    EXPECT_EQ(AppState.serverTime, clock.Now());
    EXPECT_EQ(AppState.prizePool, 123456789);
    ASSERT_EQ(AppState.draws.size(), 100u); // the 100 newest of 120
    ASSERT_EQ(AppState.winnerRecords.size(), 100u);
    EXPECT_EQ(AppState.draws.front()[0], 24120);
    EXPECT_EQ(AppState.draws.back()[0], 24021);
    for (std::size_t i = 0; i < 100; ++i) {
        // Newest first: position 0 is draw 120, position 99 is draw 21.
        const std::int32_t n = 120 - static_cast<std::int32_t>(i);
        const CStoredDraw expected =
            drawOn(AppState.winnerRecords[i][3], shortIssue(2024, n), n % 4, n % 4 ? 5000000 + n : 0);
        ASSERT_EQ(AppState.draws[i], expected.numbers) << "position " << i;
        ASSERT_EQ(AppState.winnerRecords[i], expected.winner) << "position " << i;
    }
    EXPECT_EQ(AppState.winnerRecords.front()[3], 20241006); // the 120th draw day of 2024
    EXPECT_EQ(AppState.nextDraw, 24121);
}

TEST_P(DataServerFeed, ProgramGetsOnlyItsOwnPredictionsOldestFirst)
{
    uid = 777;
    readDataFeed(fetchDataFeed());
    // Each entry becomes a record of its own: day, draw, six reds in the order sent, blue. Two
    // uploads of two entries give four.
    const std::vector<PredictionRecord> expected = {
        {20240801, 24090, 1, 9, 14, 20, 27, 33, 16},
        {20240801, 24090, 2, 1, 3, 4, 5, 6, 1},
        {20240803, 24091, 7, 9, 14, 20, 27, 33, 16},
        {20240803, 24091, 2, 1, 3, 4, 5, 6, 1},
    };
    EXPECT_EQ(AppState.predictions, expected);
    EXPECT_EQ(AppState.historyEnd, 4);

    // Clears the four predictions just read, so the empty list below comes from the second feed.
    resetAppState();
    uid = 779; // stored nothing
    readDataFeed(fetchDataFeed());
    EXPECT_TRUE(AppState.predictions.empty());
    EXPECT_EQ(AppState.draws.size(), 100u);
}

TEST_P(DataServerFeed, NoticesKeepXmlSpecialCharactersAndSurviveBrokenText)
{
    ASSERT_TRUE(
        server.Store().AddNotice({0, 140224, "<b>新版 & \"更多\" 'x'</b>", "http://example.org/?a=1&b=<2>"}));
    ASSERT_TRUE(server.Store().AddNotice({0, 140223, "same build as the program", "http://example.org/"}));
    // XML 1.0 does not allow the character 0x01 and 0xFF is never valid UTF-8; each arrives as one
    // U+FFFD. The "]]>" must come through as plain text.
    ASSERT_TRUE(
        server.Store().AddNotice({0, 140300, std::string("bad \x01 and \xFF bytes ]]>"), "http://e.org/"}));
    uid = 777;
    readDataFeed(fetchDataFeed());
    ASSERT_EQ(AppState.posters.size(), 2u); // the reader drops the notice for its own build
    EXPECT_EQ(AppState.posters[0].msg, L"<b>新版 & \"更多\" 'x'</b>");
    EXPECT_EQ(AppState.posters[0].url, L"http://example.org/?a=1&b=<2>");
    EXPECT_EQ(AppState.posters[0].build, 140224);
    EXPECT_EQ(AppState.posters[1].msg, L"bad \uFFFD and \uFFFD bytes ]]>");
    EXPECT_EQ(AppState.draws.size(), 100u); // the document stayed well-formed
}

// A newer draw known by its numbers and date only: its jackpot result is left out (unknown to
// the program, not 0), and the pool set before it belongs to the draw before, so the feed has
// none until the pool after the new draw is known. A published 0 stays 0.
TEST_P(DataServerFeed, UnknownJackpotsAndAnOlderDrawsPoolAreLeftOut)
{
    CStoredDraw newer = drawOn(20241008, 24121, 0, 0);
    // Turns the zeros passed above into "not known", while the zeros of 24120 stay published ones.
    newer.source = DrawSource::numbersOnly;
    ASSERT_TRUE(server.Store().MergeDraws({newer}, std::nullopt));
    uid = 777;
    // The raw text is read as well, since it shows that the elements are absent and not sent with
    // some special value.
    httplib::Client client("127.0.0.1", server.Port());
    const auto response = client.Get("/index.php/Index/list_data14/uid/777");
    ASSERT_TRUE(response);
    const std::string& body = response->body;
    EXPECT_NE(body.find("<winner><draw>24121</draw><openday>20241008</openday></winner>"), std::string::npos);
    EXPECT_NE(body.find("<winner><draw>24120</draw><winners>0</winners><bonus>0</bonus>"), std::string::npos);
    EXPECT_EQ(body.find("<pool>"), std::string::npos);
    readDataFeed(fetchDataFeed());
    EXPECT_EQ(AppState.prizePool, record::unknownValue);
    EXPECT_EQ(AppState.winnerRecords[0], (WinnerRecord{24121, record::unknownValue, record::unknownValue, 20241008}));
    EXPECT_EQ(AppState.winnerRecords[1], (WinnerRecord{24120, 0, 0, 20241006})); // no jackpot winner

    ASSERT_TRUE(server.Store().SetPrizePool(130000000)); // the pool after 24121
    resetAppState();
    readDataFeed(fetchDataFeed());
    EXPECT_EQ(AppState.prizePool, 130000000);
}

TEST_P(DataServerFeed, PoolBeyondThirtyTwoBitsArrivesWhole)
{
    // Above 2147483647, so a signed 32-bit step anywhere between store and reader would turn it
    // into -1965961868.
    ASSERT_TRUE(server.Store().SetPrizePool(2329005428)); // the real pool after 2024-07-09
    uid = 777;
    readDataFeed(fetchDataFeed());
    EXPECT_EQ(AppState.prizePool, 2329005428);
}

TEST_P(DataServerFeed, UidThatIsNoThirtyTwoBitIntegerGets404)
{
    httplib::Client client("127.0.0.1", server.Port());
    // The two long numbers lie one beyond each end of the range. "12a" and "1.5" catch a parser
    // that stops at the first odd character, "+5" and "0x10" one that accepts other notations.
    for (const char* bad : {"abc", "2147483648", "-2147483649", "12a", "1.5", "+5", "", "-", "0x10"}) {
        const auto response = client.Get((std::string("/index.php/Index/list_data14/uid/") + bad).c_str());
        ASSERT_TRUE(response) << bad;
        EXPECT_EQ(response->status, 404) << bad;
        EXPECT_EQ(response->body.find("<xml"), std::string::npos) << bad;
    }
    // Both ends of the range are valid, and so is a uid without uploads.
    for (const char* good : {"-2147483648", "2147483647", "0", "777"}) {
        const auto response = client.Get((std::string("/index.php/Index/list_data14/uid/") + good).c_str());
        ASSERT_TRUE(response) << good;
        EXPECT_EQ(response->status, 200) << good;
        EXPECT_EQ(response->get_header_value("Content-Type"), "text/xml; charset=utf-8");
        EXPECT_EQ(response->get_header_value("X-Content-Type-Options"), "nosniff");
    }
}

} // namespace
