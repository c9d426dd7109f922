#include "server/FeedReader.h"

#include "core/AppState.h"
#include "core/MachineClock.h"
#include "core/Settings.h"
#include "server/ServerAddress.h"
#include "tests/server/TestHttpServer.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// Wednesday 16 July 2014, 20:00 Beijing time, by the machine's clock.
constexpr std::int64_t machineNow = 1405512000;

class FeedReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock = setMachineClock([] { return machineNow; });
    }
    void TearDown() override { setMachineClock(previousClock); }
    CFreshAppState fresh;
    MachineClock previousClock = nullptr;
};

std::wstring feed(const std::wstring& inner)
{
    return L"<?xml version=\"1.0\" encoding=\"GB2312\"?><xml>" + inner + L"</xml>";
}

std::wstring dataElement(int draw, const std::wstring& reds = L"", const std::wstring& blue = L"")
{
    std::wstring out = L"<data><draw>" + std::to_wstring(draw) + L"</draw>";
    for (int i = 1; i <= 6; ++i)
        out += L"<redball" + std::to_wstring(i) + L">" + std::to_wstring(i * 5) + L"</redball" +
               std::to_wstring(i) + L">";
    return out + reds + blue + L"</data>";
}

std::wstring exportElement(int n)
{
    return L"<export><predict_day>201402" + std::to_wstring(10 + n % 18) + L"</predict_day><draw>" +
           std::to_wstring(14000 + n) +
           L"</draw><redball1>1</redball1><redball2>2</redball2>"
           L"<redball3>3</redball3><redball4>4</redball4><redball5>5</redball5><redball6>6</redball6>"
           L"<blueball>7</blueball></export>";
}

// Nothing read; only the clock is the machine's, so the countdown does not count from 1970.
void expectInitialState()
{
    const CAppState initial;
    EXPECT_EQ(AppState.serverTime, machineNow);
    EXPECT_EQ(AppState.prizePool, initial.prizePool);
    EXPECT_TRUE(AppState.winnerRecords.empty());
    EXPECT_TRUE(AppState.draws.empty());
    EXPECT_TRUE(AppState.predictions.empty());
    EXPECT_TRUE(AppState.posters.empty());
    EXPECT_EQ(AppState.historyFirst, 0);
    EXPECT_EQ(AppState.historyEnd, 0);
    EXPECT_EQ(AppState.nextDraw, 0);
    EXPECT_EQ(AppState.build, initial.build);
}

TEST_F(FeedReaderTest, AFullFeedFillsEveryField)
{
    CLocalTimeZone zone("Asia/Shanghai");
    const std::int64_t wednesday = CLocalTimeZone::At(2014, 7, 16, 20);
    readDataFeed(
        feed(L"<servinfo><servtime>" + std::to_wstring(wednesday) +
             L"</servtime></servinfo>"
             L"<lottodata><pool>351234567</pool>"
             L"<winner><draw>14081</draw><winners>3</winners><bonus>6543210</bonus>"
             L"<openday>20140715</openday></winner>"
             L"<winner><openday>20140713</openday><bonus>5000000</bonus><draw>14080</draw></winner>"
             L"<data><draw>14081</draw><redball1>03</redball1><redball2>09</redball2><redball3>14</redball3>"
             L"<redball4>20</redball4><redball5>27</redball5><redball6>31</redball6><blueball>05</blueball>"
             L"</data>" +
             dataElement(14080) + exportElement(1) +
             L"</lottodata><advert><poster><build>140301</build><msg>新版本 1.2</msg>"
             L"<url>http://example.org/get?a=1&amp;b=2</url></poster></advert>"));

    EXPECT_EQ(AppState.serverTime, wednesday);
    EXPECT_EQ(AppState.prizePool, 351234567);
    ASSERT_EQ(AppState.winnerRecords.size(), 2u);
    EXPECT_EQ(AppState.winnerRecords[0], (WinnerRecord{14081, 3, 6543210, 20140715}));
    EXPECT_EQ(AppState.winnerRecords[1], (WinnerRecord{14080, record::unknownValue, 5000000, 20140713}));
    ASSERT_EQ(AppState.draws.size(), 2u);
    EXPECT_EQ(AppState.draws[0], (DrawRecord{14081, 3, 9, 14, 20, 27, 31, 5}));
    EXPECT_EQ(AppState.draws[1], (DrawRecord{14080, 5, 10, 15, 20, 25, 30, 0}));
    EXPECT_EQ(AppState.nextDraw, 14082);
    ASSERT_EQ(AppState.predictions.size(), 1u);
    EXPECT_EQ(AppState.predictions[0], (PredictionRecord{20140211, 14001, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(AppState.historyFirst, 0);
    EXPECT_EQ(AppState.historyEnd, 1);
    ASSERT_EQ(AppState.posters.size(), 1u);
    EXPECT_EQ(AppState.posters[0].shown, 0);
    EXPECT_EQ(AppState.posters[0].build, 140301);
    EXPECT_EQ(AppState.posters[0].msg, L"新版本 1.2");
    EXPECT_EQ(AppState.posters[0].url, L"http://example.org/get?a=1&b=2");
}

TEST_F(FeedReaderTest, AnEmptyOrMalformedBodyReadsNothing)
{
    const std::wstring whole =
        feed(L"<servinfo><servtime>1405512000</servtime></servinfo><lottodata><pool>9</pool>" +
             dataElement(14081) + exportElement(1) + L"</lottodata>");
    for (const std::wstring& body :
         {std::wstring(), std::wstring(L"not xml at all"), whole.substr(0, whole.size() / 2),
          std::wstring(L"<xml><lottodata><pool>5</pool></lottodata>"),
          std::wstring(L"<xml><pool>5</pool></xml><xml>")}) {
        EXPECT_FALSE(readDataFeed(body));
        expectInitialState();
    }
}

struct IntegerCase {
    const wchar_t* text;
    std::int32_t expected;
};

TEST_F(FeedReaderTest, NumbersAreReadLeniently)
{
    const IntegerCase cases[] = {
        {L"07", 7},
        {L" 12 ", 12},
        {L"\n\t 13", 13},
        {L"14020a", 14020},
        {L"", 0},
        {L"abc", 0},
        {L"+5", 5},
        {L"-3", -3},
        {L"- 3", 0},
        {L"+-3", 0},
        {L"<![CDATA[12]]>", 12},
        {L"<![CDATA[ 21 ]]>", 21},
        {L"&#x31;&#50;", 12},
        {L"<b>5</b>", 0},    // the text of a deeper element does not count
        {L"<b>5</b>16", 16}, // the first text child, after the element
        {L"2147483647", std::numeric_limits<std::int32_t>::max()},
        {L"2147483648", std::numeric_limits<std::int32_t>::max()},
        {L"-2147483649", std::numeric_limits<std::int32_t>::min()},
        {L"99999999999999999999999999", std::numeric_limits<std::int32_t>::max()},
    };
    for (const IntegerCase& c : cases) {
        resetAppState();
        readDataFeed(
            feed(L"<lottodata><data><redball1>" + std::wstring(c.text) + L"</redball1></data></lottodata>"));
        ASSERT_EQ(AppState.draws.size(), 1u) << c.text;
        EXPECT_EQ(AppState.draws[0], (DrawRecord{0, c.expected, 0, 0, 0, 0, 0, 0})) << c.text;
    }
}

TEST_F(FeedReaderTest, TheServerClockIsReadAsSixtyFourBitsAndSaturates)
{
    const std::pair<const wchar_t*, std::int64_t> cases[] = {
        {L"4102444800", 4102444800LL}, // 2100: beyond 32 bits
        {L"-1", -1},
        {L"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {L"9223372036854775808", std::numeric_limits<std::int64_t>::max()},
        {L"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {L"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& [text, expected] : cases) {
        resetAppState();
        readDataFeed(feed(L"<servinfo><servtime>" + std::wstring(text) + L"</servtime></servinfo>"));
        EXPECT_EQ(AppState.serverTime, expected) << text;
    }
}

TEST_F(FeedReaderTest, ANegativeClockLeavesTheNextDrawAtZero)
{
    readDataFeed(feed(L"<servinfo><servtime>-1</servtime></servinfo><lottodata>" + dataElement(14081) +
                      L"</lottodata>"));
    EXPECT_EQ(AppState.serverTime, -1);
    ASSERT_EQ(AppState.draws.size(), 1u);
    EXPECT_EQ(AppState.nextDraw, 0);
}

TEST_F(FeedReaderTest, RecordsKeepTheirOrderAcrossOtherElements)
{
    readDataFeed(feed(L"<lottodata><winner><draw>3</draw></winner>" + dataElement(30) +
                      L"<note>between</note><winner><draw>2</draw></winner>" + dataElement(20) +
                      L"<winner><draw>1</draw></winner></lottodata>"));
    ASSERT_EQ(AppState.winnerRecords.size(), 3u);
    EXPECT_EQ(AppState.winnerRecords[0][0], 3);
    EXPECT_EQ(AppState.winnerRecords[1][0], 2);
    EXPECT_EQ(AppState.winnerRecords[2][0], 1);
    ASSERT_EQ(AppState.draws.size(), 2u);
    EXPECT_EQ(AppState.draws[0][0], 30);
    EXPECT_EQ(AppState.draws[1][0], 20);
}

TEST_F(FeedReaderTest, OnlyTheFirstOfDuplicateSectionsAndValuesCounts)
{
    readDataFeed(
        feed(L"<servinfo><servtime>100</servtime><servtime>200</servtime></servinfo>"
             L"<servinfo><servtime>300</servtime></servinfo>"
             L"<lottodata><pool>7</pool><pool>8</pool><data><draw>5</draw><draw>6</draw></data></lottodata>"
             L"<lottodata><pool>9</pool>" +
             dataElement(99) + L"</lottodata>"));
    EXPECT_EQ(AppState.serverTime, 100);
    EXPECT_EQ(AppState.prizePool, 7);
    ASSERT_EQ(AppState.draws.size(), 1u);
    EXPECT_EQ(AppState.draws[0][0], 5);
}

TEST_F(FeedReaderTest, ThePoolIsReadAsSixtyFourBits)
{
    const std::pair<const wchar_t*, std::int64_t> cases[] = {
        {L"2329005428", 2329005428}, // a real pool of 2024
        {L"2147483648", 2147483648},
        {L"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [text, pool] : cases) {
        readDataFeed(feed(std::wstring(L"<lottodata><pool>") + text + L"</pool></lottodata>"));
        EXPECT_EQ(AppState.prizePool, pool) << text;
    }
}

TEST_F(FeedReaderTest, ElementNamesMatchExactly)
{
    readDataFeed(L"<XML><lottodata><pool>5</pool></lottodata></XML>");
    EXPECT_EQ(AppState.prizePool, record::unknownValue);
    readDataFeed(feed(L"<lottodata><Pool>5</Pool><DATA><draw>1</draw></DATA></lottodata>"));
    EXPECT_EQ(AppState.prizePool, record::unknownValue);
    EXPECT_TRUE(AppState.draws.empty());
}

TEST_F(FeedReaderTest, TheHistoryWindowCoversTheNewestTenPredictions)
{
    const std::pair<int, std::pair<int, int>> cases[] = {{0, {0, 0}},   {7, {0, 7}},   {10, {0, 10}},
                                                         {11, {1, 11}}, {15, {5, 15}}, {25, {15, 25}}};
    for (const auto& [count, window] : cases) {
        resetAppState();
        std::wstring exports;
        for (int i = 0; i < count; ++i)
            exports += exportElement(i);
        readDataFeed(feed(L"<lottodata>" + exports + L"</lottodata>"));
        ASSERT_EQ(AppState.predictions.size(), static_cast<std::size_t>(count));
        if (count > 0) {
            EXPECT_EQ(AppState.predictions.back()[1], 14000 + count - 1) << "document order";
        }
        EXPECT_EQ(AppState.historyFirst, window.first) << count;
        EXPECT_EQ(AppState.historyEnd, window.second) << count;
    }
}

TEST_F(FeedReaderTest, OnlyNoticesForNewerBuildsAreKeptWithTheirTextAsFound)
{
    readDataFeed(feed(
        L"<advert>"
        L"<poster><build>140223</build><msg>same build</msg></poster>"
        L"<poster><build>140224</build><msg>  padded\ttext </msg><url><![CDATA[http://a/?x=1&y=2]]></url>"
        L"</poster>"
        L"<poster><build>abc</build><msg>no number</msg></poster>"
        L"<poster><msg>no build</msg></poster>"
        L"<poster><build>999999</build></poster>"
        L"</advert>"));
    ASSERT_EQ(AppState.posters.size(), 2u);
    EXPECT_EQ(AppState.posters[0].build, 140224);
    EXPECT_EQ(AppState.posters[0].msg, L"  padded\ttext ");
    EXPECT_EQ(AppState.posters[0].url, L"http://a/?x=1&y=2");
    EXPECT_EQ(AppState.posters[1].build, 999999);
    EXPECT_EQ(AppState.posters[1].msg, L"");
    EXPECT_EQ(AppState.posters[1].url, L"");
}

TEST_F(FeedReaderTest, AFeedWithoutItsSectionsStillSetsTheNextDraw)
{
    CLocalTimeZone zone("Asia/Shanghai");
    AppState.draws.push_back(DrawRecord{14081}); // as if read from earlier sections
    EXPECT_TRUE(readDataFeed(L"<xml/>"));
    EXPECT_EQ(AppState.serverTime, machineNow) << "no server time: the machine's clock";
    EXPECT_EQ(AppState.nextDraw, 14082) << "by the machine's clock, Thursday's draw is next";
}

TEST_F(FeedReaderTest, AServerTimeIsTakenEvenWhenItIsZero)
{
    EXPECT_TRUE(readDataFeed(feed(L"<servinfo><servtime>0</servtime></servinfo>")));
    EXPECT_EQ(AppState.serverTime, 0);
}

TEST_F(FeedReaderTest, DeepNestingAndManyElementsAreHarmless)
{
    std::wstring deep;
    for (int i = 0; i < 100000; ++i)
        deep += L"<a>";
    for (int i = 0; i < 100000; ++i)
        deep += L"</a>";
    std::wstring many;
    for (int i = 0; i < 100000; ++i)
        many += L"<data/>";
    readDataFeed(feed(L"<lottodata><data>" + deep + L"<draw>4</draw></data>" + many + L"</lottodata>"));
    ASSERT_EQ(AppState.draws.size(), 100001u);
    EXPECT_EQ(AppState.draws[0][0], 4);
    EXPECT_EQ(AppState.draws.back(), DrawRecord{});
}

TEST_F(FeedReaderTest, TheFeedIsFetchedForThisInstallation)
{
    CTestHttpServer http;
    std::string path;
    http.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        path = req.path;
        res.set_content("<xml><lottodata><pool>42</pool></lottodata></xml>", "text/xml; charset=utf-8");
    });
    http.Start();
    setDataServerBaseUrl(http.WideUrl());
    uid = -17;

    EXPECT_EQ(dataFeedUrl(), http.WideUrl("/index.php/Index/list_data14/uid/-17"));
    const std::wstring body = fetchDataFeed();
    readDataFeed(body);

    EXPECT_EQ(path, "/index.php/Index/list_data14/uid/-17");
    EXPECT_EQ(AppState.prizePool, 42);
    uid = 0;
    setDataServerBaseUrl(settings::dataServerBaseUrl);
}

} // namespace
