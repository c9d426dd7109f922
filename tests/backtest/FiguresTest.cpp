// The exact baseline against values worked out by hand, the statistics, and the figures of a
// walk whose tickets are known.
#include "BacktestFixtures.h"
#include "backtest/ExactBaseline.h"
#include "backtest/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// C(33, 6) = 1107568 tickets; C(6, k) C(27, 6 - k) of them hit k reds.
constexpr double ways[7] = {296010, 484380, 263250, 58500, 5265, 162, 1};
constexpr double allTickets = 1107568;

TEST(ExactBaseline, HypergeometricRedsAndOneBlueIn16)
{
    const CExactBaseline exact = exactBaseline({DrawPrizeAmounts{}});
    double sum = 0;
    for (int k = 0; k <= 6; ++k) {
        EXPECT_NEAR(exact.redHitProbabilities[k], ways[k] / allTickets, 1e-15) << k;
        sum += ways[k];
    }
    EXPECT_EQ(sum, allTickets);
    EXPECT_NEAR(exact.meanRedHits, 36.0 / 33.0, 1e-12);
    EXPECT_DOUBLE_EQ(exact.blueHitRate, 1.0 / 16);
    EXPECT_NEAR(exact.prizeProbabilities[0], 1 / (allTickets * 16), 1e-18);
    EXPECT_NEAR(exact.prizeProbabilities[1], 15 / (allTickets * 16), 1e-18);
    EXPECT_NEAR(exact.prizeProbabilities[3], (162 * 15 + 5265) / (allTickets * 16), 1e-15);
    EXPECT_NEAR(exact.prizeProbabilities[5], (296010 + 484380 + 263250) / (allTickets * 16), 1e-15);
}

TEST(ExactBaseline, ReturnPerYuanFromTheSamePrizeTable)
{
    // Fixed amounts only (1st and 2nd unknown): 3000, 200, 10, 5 yuan, 2 yuan a ticket.
    const double fixedYuan =
        (3000 * 162 + 200 * (162 * 15 + 5265) + 10 * (5265 * 15 + 58500) + 5 * (296010 + 484380 + 263250)) /
        (allTickets * 16);
    EXPECT_NEAR(exactBaseline({DrawPrizeAmounts{}}).returnPerYuan, fixedYuan / 2, 1e-12);
    // With a published jackpot and 2nd prize, averaged over the draws given.
    const double withTop = fixedYuan + (1e7 * 1 + 2e5 * 15) / (allTickets * 16);
    EXPECT_NEAR(exactBaseline({DrawPrizeAmounts{10000000, 200000}, DrawPrizeAmounts{}}).returnPerYuan,
                (withTop + fixedYuan) / 4, 1e-12);
}

TEST(Statistics, BlockIntervalIsTheMeanPlusMinusTTimesTheStandardError)
{
    const CInterval i = blockInterval({1, 2, 3, 4});
    const double half = 3.1824 * std::sqrt(1.6666666666666667 / 4);
    EXPECT_DOUBLE_EQ(i.value, 2.5);
    EXPECT_NEAR(i.low, 2.5 - half, 1e-9);
    EXPECT_NEAR(i.high, 2.5 + half, 1e-9);
    const CInterval one = blockInterval({0.4});
    EXPECT_EQ(one.low, 0.4);
    EXPECT_EQ(one.high, 0.4);
    EXPECT_NEAR(studentT975(1000), 1.9623, 1e-4);
    EXPECT_NEAR(studentT975(31), 2.0395, 1e-3);
}

TEST(Statistics, TopBinsArePooledUntilEachExpectsFive)
{
    const std::array<double, 7> p = redHitProbabilities();
    struct {
        std::int64_t tickets;
        int pooledFrom, bins;
    } cases[] = {{17280, 4, 5}, {285, 3, 4}, {100, 3, 4}, {40, 2, 3}, {10, 0, 0}};
    for (const auto& c : cases) {
        const CFitBins bins = fitBins(p, c.tickets);
        EXPECT_EQ(bins.pooledFrom, c.pooledFrom) << c.tickets;
        EXPECT_EQ(bins.bins, c.bins) << c.tickets;
    }
    // Counts exactly as expected give 0; one ticket moved from 0 to 1 hit gives its two terms.
    const CFitBins bins = fitBins(p, 1000);
    std::array<std::int64_t, 7> counts = {300, 400, 240, 50, 10, 0, 0};
    double expected = 0;
    const double e[4] = {1000 * p[0], 1000 * p[1], 1000 * p[2], 1000 * (p[3] + p[4] + p[5] + p[6])};
    const double o[4] = {300, 400, 240, 60};
    for (int b = 0; b < 4; ++b)
        expected += (o[b] - e[b]) * (o[b] - e[b]) / e[b];
    EXPECT_EQ(bins.pooledFrom, 3);
    EXPECT_NEAR(chiSquare(bins, counts), expected, 1e-9);
}

TEST(Figures, ScoresTicketsThatAreKnown)
{
    // Two targets; the five tickets of the first are its own numbers (6 + 1, the jackpot), those
    // of the second share three reds and the blue with it (5th prize).
    std::vector<CBacktestDraw> history = generatedHistory(39, 21);
    history[37].prizes = {6000000, 0, 0, 0, 0, 0};
    CWalkForwardResult walk;
    walk.predictions.resize(2);
    const DrawRecord& first = history[37].numbers;
    const DrawRecord& second = history[38].numbers;
    std::array<std::int32_t, 6> near{};
    int used = 0;
    for (int i = 1; i <= 3; ++i)
        near[used++] = second[i];
    for (std::int32_t red = 1; used < 6; ++red)
        if (std::find(second.begin() + 1, second.begin() + 7, red) == second.begin() + 7)
            near[used++] = red;
    std::sort(near.begin(), near.end());
    for (int p = 0; p < 5; ++p) {
        walk.predictions[0][p] = {{first[1], first[2], first[3], first[4], first[5], first[6]}, first[7]};
        walk.predictions[1][p] = {near, second[7]};
    }
    CFiguresInput input;
    input.history = &history;
    input.plan = {37, 38, 5, 1};
    input.walk = &walk;
    input.simulations = 0;
    const CBacktestReport report = backtestFigures(input);
    EXPECT_EQ(report.draws, 2);
    EXPECT_EQ(report.tickets, 10);
    EXPECT_EQ(report.predictor.redHits, (std::array<std::int64_t, 7>{0, 0, 0, 5, 0, 0, 5}));
    EXPECT_EQ(report.predictor.prizes, (std::array<std::int64_t, 6>{5, 0, 0, 0, 5, 0}));
    EXPECT_EQ(report.predictor.wonYuan, 5 * 6000000 + 5 * 10);
    EXPECT_EQ(report.predictor.spentYuan, 20);
    EXPECT_DOUBLE_EQ(report.predictor.meanRedHits.value, 4.5);
    EXPECT_DOUBLE_EQ(report.predictor.blueHitRate.value, 1.0);
    ASSERT_EQ(report.predictor.topPrizes.size(), 5u);
    EXPECT_EQ(report.predictor.topPrizes[0].yuan, 6000000);
    EXPECT_EQ(report.predictor.cumulativeReturn.size(), 2u);
    EXPECT_DOUBLE_EQ(report.predictor.cumulativeReturn[0], 3000000.0);
    EXPECT_EQ(report.diversity.distinctTickets, 2);
    EXPECT_EQ(report.diversity.drawsWithOneTicket, 2);
    EXPECT_EQ(report.diversity.blues[first[7] - 1], first[7] == second[7] ? 10 : 5);
    EXPECT_FALSE(report.predictor.fit.done) << "10 tickets are too few for the test";
}

TEST(Figures, RandomPickerIsUniformAndRepeatable)
{
    std::array<std::int64_t, 16> blues{};
    std::array<std::int64_t, 34> reds{};
    constexpr int tickets = 32000;
    for (int t = 0; t < tickets; ++t) {
        const CTicketMask ticket = randomTicket(9, 2024001 + t / 5, t % 5);
        EXPECT_EQ(std::popcount(ticket.reds), 6);
        ++blues[ticket.blue - 1];
        for (int red = 1; red <= 33; ++red)
            reds[red] += (ticket.reds >> red) & 1;
    }
    // Each count is within 5 standard deviations of its expectation.
    for (std::int64_t count : blues)
        EXPECT_NEAR(count, tickets / 16.0, 5 * std::sqrt(tickets / 16.0));
    for (int red = 1; red <= 33; ++red)
        EXPECT_NEAR(reds[red], tickets * 6 / 33.0, 5 * std::sqrt(tickets * 6 / 33.0));
    EXPECT_EQ(randomTicket(9, 2024001, 0).reds, randomTicket(9, 2024001, 0).reds);
    EXPECT_NE(randomTicket(9, 2024001, 0).reds, randomTicket(10, 2024001, 0).reds);
}

TEST(Figures, FitTestIsRepeatable)
{
    const std::vector<CBacktestDraw> history = generatedHistory(120, 22);
    const CBacktestReport report = weightedReport(history, 4);
    ASSERT_TRUE(report.predictor.fit.done);
    EXPECT_GT(report.predictor.fit.pValue, 0);
    EXPECT_LE(report.predictor.fit.pValue, 1);
    EXPECT_EQ(report.predictor.fit.simulations, 199);
    EXPECT_EQ(weightedReport(history, 4).predictor.fit.pValue, report.predictor.fit.pValue);
}

} // namespace
