/*
 * Feeds XML text to the feed reader and checks what it leaves in the shared AppState, how many
 * records it leaves out, and whether it calls the document readable. Most tests build a document
 * from the small element helpers and pass it to readDataFeed directly; three near the end fetch it
 * from a local HTTP server first, to cover the address, the status and the character set. The
 * fixture pins the machine's clock to one moment, because the reader falls back on it for the
 * server time and the next draw. AppState is global, so table-driven tests reset it between cases
 * wherever a leftover could pass for a result.
 */
#include "server/FeedReader.h"

#include "core/AppState.h"
#include "core/MachineClock.h"
#include "core/Settings.h"
#include "server/FeedValues.h"
#include "server/ServerAddress.h"
#include "tests/server/TestHttpServer.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <array>
#include <limits>
#include <optional>

namespace {

// Wednesday 16 July 2014, 20:00 Beijing time, by the machine's clock.
constexpr std::int64_t machineNow = 1405512000;

// GoogleTest builds a new fixture object for each test, so `fresh` is in place before SetUp runs
// and goes only after TearDown has put the clock back.
class FeedReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setter hands back the clock it replaces; TearDown needs that value, so it must be
        // kept here. The lambda captures nothing, since machineNow is a constant at namespace
        // scope.
        previousClock = setMachineClock([] { return machineNow; });
    }
    void TearDown() override { setMachineClock(previousClock); }
    CFreshAppState fresh;
    MachineClock previousClock = nullptr;
};

// Wraps the sections in the root element. The declaration names GB2312 although the text is
// already wide characters: AFullFeedFillsEveryField expects its Chinese notice back unchanged, so
// the declaration must not set off a second decoding.
std::wstring feed(const std::wstring& inner)
{
    return L"<?xml version=\"1.0\" encoding=\"GB2312\"?><xml>" + inner + L"</xml>";
}

// A believable draw: reds 5, 10, ..., 30 and blue 8.
std::wstring dataElement(int draw)
{
    // The string has to begin with the bare six-character data tag:
    // DeepNestingAndManyElementsAreHarmless cuts it after six characters to put other elements
    // inside.
    std::wstring out = L"<data><draw>" + std::to_wstring(draw) + L"</draw>";
    for (int i = 1; i <= 6; ++i)
        out += L"<redball" + std::to_wstring(i) + L">" + std::to_wstring(i * 5) + L"</redball" +
               std::to_wstring(i) + L">";
    return out + L"<blueball>8</blueball></data>";
}

// A draw of the given element texts, in record order.
std::wstring dataOf(const std::array<std::wstring, 8>& texts)
{
    // The order is that of a DrawRecord, so texts[0] is the issue, texts[1] to texts[6] the reds
    // and texts[7] the blue. The texts go in without escaping, which lets a case pass CDATA,
    // character references or child elements as a value.
    static const wchar_t* names[] = {L"draw",     L"redball1", L"redball2", L"redball3",
                                     L"redball4", L"redball5", L"redball6", L"blueball"};
    std::wstring out = L"<data>";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += std::wstring(L"<") + names[i] + L">" + texts[i] + L"</" + names[i] + L">";
    return out + L"</data>";
}

// A valid stored prediction that differs by n. The day runs from 10 to 27 through n % 18, so it
// keeps two digits and exists in February: n = 1 gives 20140211 and issue 14002, n = 25 gives
// 20140217 and issue 14026.
std::wstring exportElement(int n)
{
    return L"<export><predict_day>201402" + std::to_wstring(10 + n % 18) + L"</predict_day><draw>" +
           std::to_wstring(14001 + n) +
           L"</draw><redball1>1</redball1><redball2>2</redball2>"
           L"<redball3>3</redball3><redball4>4</redball4><redball5>5</redball5><redball6>6</redball6>"
           L"<blueball>7</blueball></export>";
}

// Nothing read; only the clock is the machine's, so the countdown does not count from 1970.
void expectInitialState()
{
    // The expected values come from a default-constructed state, so a changed default for the pool
    // or the build needs no change here. The server time is the exception: even a failed read sets
    // it from the machine's clock.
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
    // The next draw depends on the local time of day and weekday, so the zone is fixed; Wednesday
    // 20:00 would be another hour, or another day, elsewhere.
    CLocalTimeZone zone("Asia/Shanghai");
    const std::int64_t wednesday = CLocalTimeZone::At(2014, 7, 16, 20);
    // The second winner has its children in another order and no winners element, the balls have
    // leading zeros, and the link has an escaped ampersand: values must be found by element name,
    // not by position.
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
    // A missing field of a jackpot result becomes unknownValue and the result stays. A draw with a
    // missing ball is treated more strictly and left out.
    EXPECT_EQ(AppState.winnerRecords[1], (WinnerRecord{14080, record::unknownValue, 5000000, 20140713}));
    ASSERT_EQ(AppState.draws.size(), 2u);
    EXPECT_EQ(AppState.draws[0], (DrawRecord{14081, 3, 9, 14, 20, 27, 31, 5}));
    EXPECT_EQ(AppState.draws[1], (DrawRecord{14080, 5, 10, 15, 20, 25, 30, 8}));
    // One past the newest issue, 14081: on Wednesday evening Thursday's draw is still to come.
    EXPECT_EQ(AppState.nextDraw, 14082);
    ASSERT_EQ(AppState.predictions.size(), 1u);
    EXPECT_EQ(AppState.predictions[0], (PredictionRecord{20140211, 14002, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(AppState.historyFirst, 0);
    // historyEnd is one past the last record shown, so a single prediction gives the window 0 to
    // 1.
    EXPECT_EQ(AppState.historyEnd, 1);
    ASSERT_EQ(AppState.posters.size(), 1u);
    EXPECT_EQ(AppState.posters[0].shown, 0);
    EXPECT_EQ(AppState.posters[0].build, 140301);
    EXPECT_EQ(AppState.posters[0].msg, L"新版本 1.2");
    EXPECT_EQ(AppState.posters[0].url, L"http://example.org/get?a=1&b=2");
}

TEST_F(FeedReaderTest, AnEmptyOrMalformedBodyReadsNothing)
{
    // Cut in half, this document still holds its complete pool element before the cut. A reader
    // that stored values while parsing would leave 9 in prizePool, so this case checks that
    // nothing is stored until the whole document has proved well formed.
    const std::wstring whole =
        feed(L"<servinfo><servtime>1405512000</servtime></servinfo><lottodata><pool>9</pool>" +
             dataElement(14081) + exportElement(1) + L"</lottodata>");
    // In order: empty, plain text, cut short, root never closed, and a second root after the
    // first. The state is not reset between them, so anything one body left behind would fail the
    // later checks too.
    for (const std::wstring& body :
         {std::wstring(), std::wstring(L"not xml at all"), whole.substr(0, whole.size() / 2),
          std::wstring(L"<xml><lottodata><pool>5</pool></lottodata>"),
          std::wstring(L"<xml><pool>5</pool></xml><xml>")}) {
        EXPECT_FALSE(readDataFeed(body));
        expectInitialState();
    }
}

// A number is the whole of its text, white space around it allowed; anything else makes the
// record unreadable, so it is left out rather than shown with a made-up value.
TEST_F(FeedReaderTest, ANumberIsTheWholeOfItsText)
{
    // The pairs give an element's text and the number expected, nullopt where the record must go.
    // References are decoded before the number is read: the hexadecimal 31 and decimal 50 are the
    // digits 1 and 2, so 12. 2147483648 is one more than 32 bits hold. The literal with \x1A is
    // split because a hexadecimal escape would otherwise take the following 6 as one of its
    // digits.
    const std::pair<const wchar_t*, std::optional<std::int32_t>> cases[] = {
        {L"07", 7},
        {L" 12 ", 12},
        {L"\n\t 13", 13},
        {L"+5", 5},
        {L"<![CDATA[12]]>", 12},
        {L"<![CDATA[ 21 ]]>", 21},
        {L"&#x31;&#50;", 12},
        {L"<b>5</b>16", 16}, // the first text child, after the element
        {L"14020a", std::nullopt},
        {L"2\uFFFD6", std::nullopt}, // a bad byte inside a number
        {L"2\x1A" L"6", std::nullopt}, // a NUL inside a number
        {L"", std::nullopt},
        {L"abc", std::nullopt},
        {L"- 3", std::nullopt},
        {L"+-3", std::nullopt},
        {L"<b>5</b>", std::nullopt}, // the text of a deeper element does not count
        {L"2147483648", std::nullopt},
        {L"99999999999999999999999999", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        resetAppState();
        CFeedReading reading;
        // The text under test is the first red. The others start at 25, above every valid number
        // in the table, so the reds stay distinct and ascending and only the parsing decides. The
        // read succeeds even when the record is left out.
        EXPECT_TRUE(readDataFeed(feed(L"<lottodata>" +
                                      dataOf({L"14081", text, L"25", L"26", L"27", L"28", L"29", L"1"}) +
                                      L"</lottodata>"),
                                 &reading));
        // An unreadable number must show twice: no draw in the list, and one record counted as
        // left out.
        if (value) {
            ASSERT_EQ(AppState.draws.size(), 1u) << text;
            EXPECT_EQ(AppState.draws[0], (DrawRecord{14081, *value, 25, 26, 27, 28, 29, 1})) << text;
            EXPECT_EQ(reading.recordsLeftOut, 0) << text;
        } else {
            EXPECT_TRUE(AppState.draws.empty()) << text;
            EXPECT_EQ(reading.recordsLeftOut, 1) << text;
        }
    }
}

// Hostile draws are left out, each with the jackpot result in its place, so the draws and
// results that remain still pair; the valid ones around them stay, in the feed's order.
TEST_F(FeedReaderTest, DrawsThatCannotBeADrawAreLeftOutWithTheirResult)
{
    struct Case {
        const char* what;
        std::array<std::wstring, 8> texts;
        bool kept;
    };
    // Apart from the real draw and issue 99159, each row spoils one value of the real draw. Issues
    // end in a three-digit number within the year: in these rows 159 is accepted, while 000 and
    // 160 are not. The kept row with red 33 and blue 16 holds both upper limits.
    const Case cases[] = {
        {"a real draw", {L"14080", L"3", L"9", L"14", L"20", L"27", L"33", L"16"}, true},
        {"red 34", {L"14080", L"3", L"9", L"14", L"20", L"27", L"34", L"16"}, false},
        {"red 0", {L"14080", L"0", L"9", L"14", L"20", L"27", L"33", L"16"}, false},
        {"blue 0", {L"14080", L"3", L"9", L"14", L"20", L"27", L"33", L"0"}, false},
        {"blue 17", {L"14080", L"3", L"9", L"14", L"20", L"27", L"33", L"17"}, false},
        {"repeated reds", {L"14080", L"3", L"9", L"9", L"20", L"27", L"33", L"16"}, false},
        {"an empty ball", {L"14080", L"3", L"9", L"14", L"", L"27", L"33", L"16"}, false},
        {"issue -1", {L"-1", L"3", L"9", L"14", L"20", L"27", L"33", L"16"}, false},
        {"issue 0", {L"0", L"3", L"9", L"14", L"20", L"27", L"33", L"16"}, false},
        {"issue 2147483647", {L"2147483647", L"3", L"9", L"14", L"20", L"27", L"33", L"16"}, false},
        {"issue 14000", {L"14000", L"3", L"9", L"14", L"20", L"27", L"33", L"16"}, false},
        {"issue 14160", {L"14160", L"3", L"9", L"14", L"20", L"27", L"33", L"16"}, false},
        {"issue 99159", {L"99159", L"3", L"9", L"14", L"20", L"27", L"33", L"16"}, true},
    };
    for (const Case& c : cases) {
        resetAppState();
        CFeedReading reading;
        // The row under test stands between two valid draws, and each of the three has a result at
        // the same position. Leaving out only the draw would shift the pairs: the result of 14080
        // would then stand beside draw 14079.
        readDataFeed(feed(L"<lottodata><winner><draw>14081</draw><bonus>1</bonus></winner>"
                          L"<winner><draw>" + c.texts[0] + L"</draw><bonus>2</bonus></winner>"
                          L"<winner><draw>14079</draw><bonus>3</bonus></winner>" +
                          dataElement(14081) + dataOf(c.texts) + dataElement(14079) + L"</lottodata>"),
                     &reading);
        EXPECT_EQ(reading.recordsLeftOut, c.kept ? 0 : 1) << c.what;
        // Issue 99159 stands between 14081 and 14079 and is still kept, so a draw is judged by
        // itself and not against its neighbours.
        ASSERT_EQ(AppState.draws.size(), c.kept ? 3u : 2u) << c.what;
        ASSERT_EQ(AppState.winnerRecords.size(), AppState.draws.size()) << c.what;
        for (std::size_t i = 0; i < AppState.draws.size(); ++i)
            EXPECT_EQ(AppState.winnerRecords[i][0], AppState.draws[i][0]) << c.what << ": pairs still match";
        EXPECT_EQ(AppState.draws.back()[0], 14079) << c.what;
    }
    // A missing ball too; and a missing draw element leaves its result where it is.
    resetAppState();
    // Two draws against one result. The first has its issue but a single ball, so it goes and
    // takes the only result with it; the empty one is counted as well, which makes 2.
    CFeedReading reading;
    readDataFeed(feed(L"<lottodata><winner><draw>14081</draw></winner><data><draw>14081</draw><redball1>1"
                      L"</redball1></data><data/></lottodata>"),
                 &reading);
    EXPECT_TRUE(AppState.draws.empty());
    EXPECT_TRUE(AppState.winnerRecords.empty());
    EXPECT_EQ(reading.recordsLeftOut, 2);
}

// Stored predictions are checked the same way: a made-up day, issue or ticket is not shown.
TEST_F(FeedReaderTest, PredictionsThatCannotBeATicketAreLeftOut)
{
    // The first ticket is valid and the others each break one thing: day 32, a negative issue, the
    // same red six times, no blue, and red 36. The flag tells whether the ticket is kept.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"<predict_day>20140715</predict_day><draw>14082</draw><redball1>1</redball1><redball2>2</redball2>"
         L"<redball3>3</redball3><redball4>4</redball4><redball5>5</redball5><redball6>6</redball6>"
         L"<blueball>16</blueball>",
         true},
        {L"<predict_day>20140732</predict_day><draw>14082</draw><redball1>1</redball1><redball2>2</redball2>"
         L"<redball3>3</redball3><redball4>4</redball4><redball5>5</redball5><redball6>6</redball6>"
         L"<blueball>16</blueball>",
         false},
        {L"<predict_day>20140715</predict_day><draw>-1</draw><redball1>1</redball1><redball2>2</redball2>"
         L"<redball3>3</redball3><redball4>4</redball4><redball5>5</redball5><redball6>6</redball6>"
         L"<blueball>16</blueball>",
         false},
        {L"<predict_day>20140715</predict_day><draw>14082</draw><redball1>1</redball1><redball2>1</redball2>"
         L"<redball3>1</redball3><redball4>1</redball4><redball5>1</redball5><redball6>1</redball6>"
         L"<blueball>16</blueball>",
         false},
        {L"<predict_day>20140715</predict_day><draw>14082</draw><redball1>1</redball1><redball2>2</redball2>"
         L"<redball3>3</redball3><redball4>4</redball4><redball5>5</redball5><redball6>6</redball6>",
         false},
        {L"<predict_day>20140715</predict_day><draw>14082</draw><redball1>1</redball1><redball2>2</redball2>"
         L"<redball3>3</redball3><redball4>4</redball4><redball5>5</redball5><redball6>36</redball6>"
         L"<blueball>16</blueball>",
         false},
    };
    for (const auto& [inner, kept] : cases) {
        resetAppState();
        CFeedReading reading;
        // A valid prediction on each side shows that the reader goes on after a bad one: the last
        // must still be 14003, from exportElement(2).
        readDataFeed(feed(L"<lottodata>" + exportElement(1) + L"<export>" + inner + L"</export>" +
                          exportElement(2) + L"</lottodata>"),
                     &reading);
        ASSERT_EQ(AppState.predictions.size(), kept ? 3u : 2u) << inner;
        // The window is counted over the kept predictions, so a record left out must not leave
        // historyEnd past the end of the list.
        EXPECT_EQ(AppState.historyEnd, kept ? 3 : 2) << inner;
        EXPECT_EQ(reading.recordsLeftOut, kept ? 0 : 1) << inner;
        EXPECT_EQ(AppState.predictions.back()[1], 14003) << inner;
    }
}

// The server's clock counts only when it is a time of this game's years; otherwise the machine's
// stands in, as when it is missing, and the next draw comes from it.
TEST_F(FeedReaderTest, AServerTimeThatIsNoPlausibleTimeIsTheMachines)
{
    CLocalTimeZone zone("Asia/Shanghai");
    // Both ends of the accepted range are tested from each side: 1041379200 is the first second
    // taken and 32503679999 the last. 9223372036854775807 still fits 64 bits but is no plausible
    // time, while 9223372036854775808 does not fit at all; both end at the machine's clock.
    const std::pair<const wchar_t*, std::int64_t> cases[] = {
        {L"1405512000", 1405512000},
        {L" 4102444800 ", 4102444800LL}, // 2100: beyond 32 bits
        {L"1041379200", 1041379200},     // 1 January 2003
        {L"1041379199", machineNow},
        {L"32503679999", 32503679999LL}, // the last second of 2999
        {L"32503680000", machineNow},    // the year 3000
        {L"0", machineNow},
        {L"-1", machineNow},
        {L"abc", machineNow},
        {L"1405512000x", machineNow},
        {L"9223372036854775807", machineNow},
        {L"9223372036854775808", machineNow},
        {L"-9223372036854775808", machineNow},
    };
    for (const auto& [text, expected] : cases) {
        resetAppState();
        readDataFeed(feed(L"<servinfo><servtime>" + std::wstring(text) + L"</servtime></servinfo><lottodata>" +
                          dataElement(14081) + L"</lottodata>"));
        EXPECT_EQ(AppState.serverTime, expected) << text;
        // True for the first row as well, whose server time equals machineNow. The other accepted
        // times lie in other years, where the next draw would follow from another date, so it is
        // not checked for them.
        if (expected == machineNow) {
            EXPECT_EQ(AppState.nextDraw, 14082) << text << ": by the machine's clock, Thursday's draw";
        }
    }
}

TEST_F(FeedReaderTest, RecordsKeepTheirOrderAcrossOtherElements)
{
    // Three results and two draws, mixed with an element the reader does not know. Each kind keeps
    // its own document order, and the lists may differ in length as long as no draw is left out.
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
    // Every repeated value differs from the first, so the result tells which one was read. The
    // second lottodata section is ignored whole, and its draw 14099 must not join the list.
    // Repeated data elements inside one section are separate records and do not fall under this
    // rule.
    readDataFeed(
        feed(L"<servinfo><servtime>1405512100</servtime><servtime>1405512200</servtime></servinfo>"
             L"<servinfo><servtime>1405512300</servtime></servinfo>"
             L"<lottodata><pool>7</pool><pool>8</pool><data><draw>14005</draw><draw>14006</draw><redball1>1"
             L"</redball1><redball2>2</redball2><redball3>3</redball3><redball4>4</redball4><redball5>5"
             L"</redball5><redball6>6</redball6><blueball>7</blueball></data></lottodata>"
             L"<lottodata><pool>9</pool>" +
             dataElement(14099) + L"</lottodata>"));
    EXPECT_EQ(AppState.serverTime, 1405512100);
    EXPECT_EQ(AppState.prizePool, 7);
    ASSERT_EQ(AppState.draws.size(), 1u);
    EXPECT_EQ(AppState.draws[0][0], 14005);
}

TEST_F(FeedReaderTest, ThePoolIsReadAsSixtyFourBits)
{
    // The last text is too large for 64 bits and gives the largest value, unlike a ball or a
    // server time, where a number that does not fit is refused.
    const std::pair<const wchar_t*, std::int64_t> cases[] = {
        {L"2329005428", 2329005428}, // a real pool of 2024
        {L"2147483648", 2147483648},
        {L"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [text, pool] : cases) {
        // No reset is needed between rows: each expects another pool, so a value left from the row
        // before would fail.
        readDataFeed(feed(std::wstring(L"<lottodata><pool>") + text + L"</pool></lottodata>"));
        EXPECT_EQ(AppState.prizePool, pool) << text;
    }
}

TEST_F(FeedReaderTest, ElementNamesMatchExactly)
{
    // The root's name counts too: under an upper-case root the pool inside is not read and stays
    // at its unknown value.
    readDataFeed(L"<XML><lottodata><pool>5</pool></lottodata></XML>");
    EXPECT_EQ(AppState.prizePool, record::unknownValue);
    readDataFeed(feed(L"<lottodata><Pool>5</Pool><DATA><draw>1</draw></DATA></lottodata>"));
    EXPECT_EQ(AppState.prizePool, record::unknownValue);
    EXPECT_TRUE(AppState.draws.empty());
}

TEST_F(FeedReaderTest, TheHistoryWindowCoversTheNewestTenPredictions)
{
    // Each row is a count and its window, first to end, with the end excluded. The window starts
    // at count - 10 but not below 0: 7 predictions give 0 to 7, 11 give 1 to 11 and 25 give 15 to
    // 25.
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
            // The newest prediction is the last in the document, which is why the window is taken
            // from the end of the list. With 25 of them the last issue is 14025.
            EXPECT_EQ(AppState.predictions.back()[1], 14001 + count - 1) << "document order";
        }
        EXPECT_EQ(AppState.historyFirst, window.first) << count;
        EXPECT_EQ(AppState.historyEnd, window.second) << count;
    }
}

TEST_F(FeedReaderTest, OnlyNoticesForNewerBuildsAreKeptWithTheirTextAsFound)
{
    // A notice needs a readable build above the program's own: 140223 is dropped as the same build
    // and 140224 is the first kept. Text and link are optional, so build 999999 stays with both
    // empty. Spaces and tabs around the text survive, and an ampersand in CDATA needs no escape.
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
    // Only the issue is set and the balls are 0. The reader neither clears nor checks again the
    // draws already in the list, and the next draw needs just the newest issue.
    AppState.draws.push_back(DrawRecord{14081}); // as if read from earlier sections
    EXPECT_TRUE(readDataFeed(L"<xml/>"));
    EXPECT_EQ(AppState.serverTime, machineNow) << "no server time: the machine's clock";
    EXPECT_EQ(AppState.nextDraw, 14082) << "by the machine's clock, Thursday's draw is next";
}

TEST_F(FeedReaderTest, DeepNestingAndManyElementsAreHarmless)
{
    // Nesting this deep would exhaust the stack of a reader that calls itself once per level.
    std::wstring deep;
    for (int i = 0; i < 100000; ++i)
        deep += L"<a>";
    for (int i = 0; i < 100000; ++i)
        deep += L"</a>";
    std::wstring many;
    for (int i = 0; i < 100000; ++i)
        many += L"<data/>";
    const std::wstring draw = dataElement(14004);
    CFeedReading reading;
    // The nested elements go right after the opening data tag, before the issue, so the reader
    // must get past all of them to find the draw's own children. The 100000 empty draws that
    // follow are each counted as left out.
    readDataFeed(feed(L"<lottodata>" + draw.substr(0, 6) + deep + draw.substr(6) + many + L"</lottodata>"),
                 &reading);
    ASSERT_EQ(AppState.draws.size(), 1u);
    EXPECT_EQ(AppState.draws[0][0], 14004);
    EXPECT_EQ(reading.recordsLeftOut, 100000);
}

TEST_F(FeedReaderTest, TheFeedIsFetchedForThisInstallation)
{
    CTestHttpServer http;
    std::string path;
    // The pattern answers any path, so a wrong address shows up in the comparison of `path` below
    // and not as a failed fetch. The handler writes `path` while the request is served; it is read
    // only after fetchDataFeed has returned.
    http.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        path = req.path;
        res.set_content("<xml><lottodata><pool>42</pool></lottodata></xml>", "text/xml; charset=utf-8");
    });
    http.Start();
    setDataServerBaseUrl(http.WideUrl());
    // A negative number must appear in the address with its sign.
    uid = -17;

    EXPECT_EQ(dataFeedUrl(), http.WideUrl("/index.php/Index/list_data14/uid/-17"));
    const std::wstring body = fetchDataFeed();
    readDataFeed(body);

    EXPECT_EQ(path, "/index.php/Index/list_data14/uid/-17");
    EXPECT_EQ(AppState.prizePool, 42);
    // The uid and the server address are global and not part of the fixture, so the test puts them
    // back itself.
    uid = 0;
    setDataServerBaseUrl(settings::dataServerBaseUrl);
}

// The feed is read from the bytes the server sent, in the character set it names: the draws
// as they stand, a notice decoded with its broken bytes replaced.
TEST_F(FeedReaderTest, TheFetchedBytesAreReadInTheirCharacterSet)
{
    // The draw is plain ASCII, so its bytes are the same in UTF-8 and GB2312; a wrong choice of
    // character set would show only in the notice.
    const std::string draw = "<data><draw>14081</draw><redball1>03</redball1><redball2>09</redball2>"
                             "<redball3>14</redball3><redball4>20</redball4><redball5>27</redball5>"
                             "<redball6>31</redball6><blueball>05</blueball></data>";
    // The declaration inside the document says GB2312 in every case, whatever the header says. The
    // UTF-8 and UTF-16 cases can pass only if the Content-Type header takes precedence.
    auto body = [&](const std::string& msg) {
        return "<?xml version=\"1.0\" encoding=\"GB2312\"?><xml><lottodata>" + draw +
               "</lottodata><advert><poster><build>140301</build><msg>" + msg +
               "</msg><url>http://example.org/</url></poster></advert></xml>";
    };
    struct Case {
        const char* contentType;
        std::string body;
        std::wstring msg;
    };
    // The third body has a stray byte between two characters and ends the notice with two of the
    // three bytes of a character. Each gives one replacement character, and the closing tag after
    // the cut character must survive. The UTF-16 body starts with its byte order mark, and the
    // string is given a length of 2 for it.
    const Case cases[] = {
        {"text/xml; charset=utf-8", body("\xE5\xBC\x80\xE5\xA5\x96"), L"开奖"},
        {"text/xml; charset=gb2312", body("\xBF\xAA\xBD\xB1"), L"开奖"},
        {"text/xml; charset=utf-8", body("\xE5\xBC\x80\xFF\xE5\xA5\x96 \xE5\xBC"), L"开\uFFFD奖 \uFFFD"},
        {"text/xml; charset=utf-16le", std::string("\xFF\xFE", 2) + [&] {
             std::string wide;
             for (const char c : body("ok")) // ASCII, two bytes each
                 wide += std::string{c, '\0'};
             return wide;
         }(), L"ok"},
    };
    CTestHttpServer http;
    // The handler is registered once, before the server starts, and answers from whichever case
    // this points to; the loop must set it before each fetch.
    const Case* current = nullptr;
    http.server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(current->body, current->contentType);
    });
    http.Start();
    setDataServerBaseUrl(http.WideUrl());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        resetAppState();
        current = &c;
        EXPECT_TRUE(readDataFeed(fetchDataFeedUtf8()));
        ASSERT_EQ(AppState.draws.size(), 1u);
        EXPECT_EQ(AppState.draws[0], (DrawRecord{14081, 3, 9, 14, 20, 27, 31, 5}));
        ASSERT_EQ(AppState.posters.size(), 1u);
        EXPECT_EQ(AppState.posters[0].msg, c.msg);
    }
    setDataServerBaseUrl(settings::dataServerBaseUrl);
}

// Notices are shown cut and without controls that reorder the text around them; one with a
// character that is no text is left out alone, the rest of the feed stands.
TEST_F(FeedReaderTest, NoticesAreCutAndCleanedAndABadOneCostsOnlyItself)
{
    // 1048576 characters of text and a link of 3020: the text is shortened to noticeTextMax, but a
    // link that is too long costs the whole notice, since a shortened link would lead somewhere
    // else.
    const std::wstring longText(1 << 20, L'长');
    const std::wstring longLink = L"https://example.org/" + std::wstring(3000, L'a');
    CFeedReading reading;
    readDataFeed(feed(L"<lottodata>" + dataElement(14081) +
                      L"</lottodata><advert>"
                      L"<poster><build>140300</build><msg>\u202Eexe.LIVE</msg><url>https://a.example/</url></poster>"
                      L"<poster><build>140300</build><msg>a\u2066b\u200Fc\u061Cd\u202Ae</msg></poster>"
                      L"<poster><build>140300</build><msg>" +
                      longText +
                      L"</msg></poster>"
                      L"<poster><build>140300</build><msg>bad\x1A" L"one</msg></poster>"
                      L"<poster><build>140300</build><msg>bad\x7F" L"one</msg></poster>"
                      L"<poster><build>140300</build><msg>link</msg><url>" +
                      longLink +
                      L"</url></poster>"
                      L"<poster><build>140300</build><msg>tab\tand\r\nlines, \uFFFD kept</msg></poster>"
                      L"</advert>"),
                 &reading);
    // Seven notices go in. The two with a control character and the one with the long link are
    // left out, which gives the count of 3 below, so index 3 is the last notice. Its carriage
    // return and line feed arrive as a single line feed, while the tab and the replacement
    // character stay.
    ASSERT_EQ(AppState.posters.size(), 4u);
    EXPECT_EQ(AppState.posters[0].msg, L"exe.LIVE");
    EXPECT_EQ(AppState.posters[0].url, L"https://a.example/");
    EXPECT_EQ(AppState.posters[1].msg, L"abcde");
    EXPECT_EQ(AppState.posters[2].msg, longText.substr(0, noticeTextMax));
    EXPECT_EQ(AppState.posters[3].msg, L"tab\tand\nlines, \uFFFD kept");
    EXPECT_EQ(reading.recordsLeftOut, 3);
    EXPECT_EQ(AppState.draws.size(), 1u);
}

// An answer that is not 2xx is no feed, whatever its body; a 2xx page that is another document
// is unreadable too. A NUL byte in a notice costs that notice only.
TEST_F(FeedReaderTest, ErrorAnswersAndOtherDocumentsAreUnreadable)
{
    // The NUL is added as a string of length 1, because a NUL inside a literal would end the text
    // there.
    const std::string goodFeed = "<xml><lottodata><pool>42</pool></lottodata><advert>"
                                 "<poster><build>140300</build><msg>bad " + std::string(1, '\0') +
                                 " byte</msg></poster><poster><build>140300</build><msg>fine</msg></poster>"
                                 "</advert></xml>";
    struct Case {
        int status;
        std::string body;
        bool readable;
    };
    // The same good feed is sent with 200, 500 and 404, so only the status can make the
    // difference. The sign-in page is well-formed and comes with 200; it is refused because its
    // root is not the feed's.
    const Case cases[] = {
        {200, goodFeed, true},
        {500, goodFeed, false},
        {404, goodFeed, false},
        {500, "<html><body><h1>500 Internal Server Error</h1></body></html>", false},
        {200, "<html><body><h1>Sign in to the network</h1></body></html>", false},
    };
    CTestHttpServer http;
    const Case* current = nullptr;
    http.server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.status = current->status;
        res.set_content(current->body, "text/xml; charset=utf-8");
    });
    http.Start();
    setDataServerBaseUrl(http.WideUrl());
    for (const Case& c : cases) {
        // Without the reset, the pool of 42 from the first case would still be there when the
        // later ones expect it unknown.
        resetAppState();
        current = &c;
        EXPECT_EQ(readDataFeed(fetchDataFeed()), c.readable) << c.status << " " << c.body;
        EXPECT_EQ(AppState.prizePool, c.readable ? 42 : record::unknownValue) << c.status;
        if (c.readable) {
            ASSERT_EQ(AppState.posters.size(), 1u);
            EXPECT_EQ(AppState.posters[0].msg, L"fine");
        }
    }
    setDataServerBaseUrl(settings::dataServerBaseUrl);
}

} // namespace
