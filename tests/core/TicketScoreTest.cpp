/*
 * Follows a ticket from its numbers to its prize. scoreTicket compares two masks and gives the red
 * hits and the blue hit, prizeLevel turns these into a level, and prizeYuan looks up the amount
 * for that level. Masks are built from plain numbers or from draw and prediction records, and both
 * ways must agree.
 */
#include "core/PrizeTable.h"
#include "core/TicketScore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CScoreCase {
    const char* name;
    // Order does not count: the first case lists 31 before 2 and still hits all six.
    RedNumbers reds;
    std::int32_t blue;
    int redHits;
    bool blueHit;
    // 1 is the highest prize and 0 means none.
    int level;
};

// Each ticket against the draw 02 05 11 17 23 31 + 09.
const CScoreCase scoreCases[] = {
    {"AllSixAndBlue", {31, 2, 5, 23, 11, 17}, 9, 6, true, 1},
    {"AllSix", {2, 5, 11, 17, 23, 31}, 10, 6, false, 2},
    {"FiveAndBlue", {2, 5, 11, 17, 23, 33}, 9, 5, true, 3},
    {"ThreeAndBlue", {5, 8, 11, 23, 27, 33}, 9, 3, true, 5},
    {"ThreeOnly", {5, 8, 11, 23, 27, 33}, 1, 3, false, 0},
    {"BlueOnly", {1, 3, 4, 6, 7, 8}, 9, 0, true, 6},
    {"Nothing", {1, 3, 4, 6, 7, 8}, 16, 0, false, 0},
    // Numbers outside 1 to 33 never hit, even where a broken draw holds the same number.
    {"OutOfRange", {0, 34, 99, -2, 2, 5}, 9, 2, true, 6},
};

TEST(TicketScore, RedHitsBlueHitAndTheirLevel)
{
    const CTicketMask draw = ticketMask({2, 5, 11, 17, 23, 31}, 9);
    for (const CScoreCase& c : scoreCases) {
        SCOPED_TRACE(c.name);
        const CTicketScore score = scoreTicket(ticketMask(c.reds, c.blue), draw);
        EXPECT_EQ(score.reds, c.redHits);
        EXPECT_EQ(score.blue, c.blueHit);
        EXPECT_EQ(prizeLevel(score), c.level);
    }
}

TEST(TicketScore, RecordsGiveTheirNumbersNotTheirIssueOrDay)
{
    const DrawRecord draw = {24078, 2, 5, 11, 17, 23, 31, 9};
    // The day and the issue come before the six reds and the blue, whereas a draw has only its
    // issue in front. Of these reds 2, 5 and 11 hit, and the blue 9 does too; reading one field
    // too early would take 24078 for a red.
    const PredictionRecord prediction = {20240709, 24078, 2, 5, 11, 1, 3, 4, 9};
    const CTicketScore score = scoreTicket(predictionTicket(prediction), drawTicket(draw));
    EXPECT_EQ(score.reds, 3);
    EXPECT_TRUE(score.blue);
    EXPECT_EQ(drawTicket(draw).reds, ticketMask({2, 5, 11, 17, 23, 31}, 9).reds);
    EXPECT_EQ(predictionTicket(prediction).blue, 9);
}

struct CPrizeCase {
    int reds;
    bool blue;
    int level;
    // nullopt where no amount is known: levels 1 and 2 have no fixed sum, and level 0 wins
    // nothing.
    std::optional<std::int64_t> fixedYuan;     // a draw without published amounts
    std::optional<std::int64_t> publishedYuan; // the draw below
};

// A draw that published every amount, with promotions on the 3rd and 6th prizes.
const DrawPrizeAmounts published = {7500000, 180000, 3500, 200, 10, 8};

// Five reds and the blue are level 3: 3500 from the third published amount, or the fixed 3000 when
// the draw published none.
const CPrizeCase prizeCases[] = {
    {6, true, 1, std::nullopt, 7500000},
    {6, false, 2, std::nullopt, 180000},
    {5, true, 3, 3000, 3500},
    {5, false, 4, 200, 200},
    {4, true, 4, 200, 200},
    {4, false, 5, 10, 10},
    {3, true, 5, 10, 10},
    {3, false, 0, std::nullopt, std::nullopt},
    {2, true, 6, 5, 8},
    {1, true, 6, 5, 8},
    {0, true, 6, 5, 8},
    {2, false, 0, std::nullopt, std::nullopt},
    {0, false, 0, std::nullopt, std::nullopt},
};

TEST(PrizeTable, LevelAndAmountOfEveryHit)
{
    for (const CPrizeCase& c : prizeCases) {
        SCOPED_TRACE(std::to_string(c.reds) + (c.blue ? "+1" : "+0"));
        EXPECT_EQ(prizeLevel(c.reds, c.blue), c.level);
        // An empty DrawPrizeAmounts stands for a draw that published nothing, so the fixed sums
        // apply.
        EXPECT_EQ(prizeYuan(c.level, DrawPrizeAmounts{}), c.fixedYuan);
        EXPECT_EQ(prizeYuan(c.level, published), c.publishedYuan);
    }
}

} // namespace
