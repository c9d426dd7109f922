// The exact baseline against values worked out by hand, the statistics, and the figures of a
// walk whose tickets are known.
#include "BacktestFixtures.h"
#include "backtest/ExactBaseline.h"
#include "backtest/ReportText.h"
#include "backtest/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// C(33, 6) = 1107568 tickets; C(6, k) C(27, 6 - k) of them hit k reds.
constexpr double ways[7] = {296010, 484380, 263250, 58500, 5265, 162, 1};
// Counts the red sets only. Where the blue matters it is multiplied by 16, which gives 17721088
// different tickets.
constexpr double allTickets = 1107568;

// prizeProbabilities is indexed by level minus one, so index 3 is the 4th prize.
TEST(ExactBaseline, HypergeometricRedsAndOneBlueIn16)
{
    const CExactBaseline exact = exactBaseline({DrawPrizeAmounts{}});
    double sum = 0;
    for (int k = 0; k <= 6; ++k) {
        EXPECT_NEAR(exact.redHitProbabilities[k], ways[k] / allTickets, 1e-15) << k;
        sum += ways[k];
    }
    // Guards the table typed in above; whole numbers of this size are exact in a double, so plain
    // equality holds.
    EXPECT_EQ(sum, allTickets);
    // Six reds on the ticket, each drawn with probability 6/33.
    EXPECT_NEAR(exact.meanRedHits, 36.0 / 33.0, 1e-12);
    EXPECT_DOUBLE_EQ(exact.blueHitRate, 1.0 / 16);
    EXPECT_NEAR(exact.prizeProbabilities[0], 1 / (allTickets * 16), 1e-18);
    EXPECT_NEAR(exact.prizeProbabilities[1], 15 / (allTickets * 16), 1e-18);
    // Five reds with one of the 15 wrong blues, 162 × 15 = 2430 ways, plus four reds with the
    // right blue, 5265 ways.
    EXPECT_NEAR(exact.prizeProbabilities[3], (162 * 15 + 5265) / (allTickets * 16), 1e-15);
    // The right blue with zero, one or two reds.
    EXPECT_NEAR(exact.prizeProbabilities[5], (296010 + 484380 + 263250) / (allTickets * 16), 1e-15);
}

TEST(ExactBaseline, ReturnPerYuanFromTheSamePrizeTable)
{
    // Fixed amounts only (1st and 2nd unknown): 3000, 200, 10, 5 yuan, 2 yuan a ticket.
    const double fixedYuan =
        (3000 * 162 + 200 * (162 * 15 + 5265) + 10 * (5265 * 15 + 58500) + 5 * (296010 + 484380 + 263250)) /
        (allTickets * 16);
    EXPECT_NEAR(exactBaseline({DrawPrizeAmounts{}}).returnPerYuan, fixedYuan / 2, 1e-12);
    EXPECT_NEAR(exactBaseline({DrawPrizeAmounts{}}).fairReturnPerYuan, 0.2432, 5e-5) << "the fair baseline";
    // With a published jackpot and 2nd prize, averaged over the draws given; the fair return
    // leaves them out.
    const double withTop = fixedYuan + (1e7 * 1 + 2e5 * 15) / (allTickets * 16);
    const CExactBaseline both = exactBaseline({DrawPrizeAmounts{10000000, 200000}, DrawPrizeAmounts{}});
    EXPECT_NEAR(both.returnPerYuan, (withTop + fixedYuan) / 4, 1e-12);
    EXPECT_NEAR(both.fairReturnPerYuan, fixedYuan / 2, 1e-12);
}

TEST(Statistics, BlockIntervalIsTheMeanPlusMinusTTimesTheStandardErrorClipped)
{
    const CInterval i = blockInterval({1, 2, 3, 4}, 0, 6);
    const double half = 3.1824 * std::sqrt(1.6666666666666667 / 4);
    EXPECT_DOUBLE_EQ(i.value, 2.5);
    EXPECT_NEAR(i.low, 2.5 - half, 1e-4);
    EXPECT_NEAR(i.high, 2.5 + half, 1e-4);
    struct {
        std::vector<double> values;
        double low, high;
    } cases[] = {
        {{0.4}, 0.4, 0.4},                    // one value: no interval
        {{0.2, 0.2, 0.2}, 0.2, 0.2},          // no spread: no width
        {{0, 0, 0.3}, 0, 0.1 + 4.3027 * 0.1}, // clipped below at 0 (standard error 0.1)
        {{1, 1, 0.7}, 0.9 - 4.3027 * 0.1, 1}, // clipped above at 1
    };
    for (const auto& c : cases) {
        const CInterval clipped = blockInterval(c.values, 0, 1);
        EXPECT_NEAR(clipped.low, c.low, 1e-3) << c.values.size();
        EXPECT_NEAR(clipped.high, c.high, 1e-3) << c.values.size();
    }
}

// Boost.Math replaced a hand-written t table, its expansion and the binomial coefficients: the
// same figures to the digits the report prints.
TEST(Statistics, BoostGivesTheFiguresOfTheOldTables)
{
    struct {
        int degrees;
        double old; // the old table (1 to 30) and its expansion (above 30)
    } tCases[] = {{1, 12.7062}, {2, 4.3027},  {10, 2.2281},  {29, 2.0452},
                  {30, 2.0423}, {31, 2.0395}, {1000, 1.9623}};
    for (const auto& c : tCases)
        EXPECT_NEAR(studentT975(c.degrees), c.old, 1e-4) << c.degrees;
    // The old C(6, k) C(27, 6 - k) / C(33, 6), printed with 4 digits as the tool prints shares.
    const std::array<double, 7> p = redHitProbabilities();
    const double old[7] = {0.2673, 0.4373, 0.2377, 0.0528, 0.0048, 0.0001, 0.0000};
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(formatText("%.4f", p[k]), formatText("%.4f", old[k])) << k;
}

TEST(Statistics, HolmCorrectsTwoTestsAndPValuesCountTheRunItself)
{
    struct {
        double first, second, adjustedFirst, adjustedSecond;
    } cases[] = {
        {0.01, 0.04, 0.02, 0.04}, {0.04, 0.01, 0.04, 0.02}, {0.03, 0.02, 0.04, 0.04},
        {0.6, 0.7, 1.0, 1.0},     {0.2, 0.2, 0.4, 0.4},
    };
    for (const auto& c : cases) {
        const auto [a, b] = holm(c.first, c.second);
        EXPECT_DOUBLE_EQ(a, c.adjustedFirst) << c.first << " " << c.second;
        EXPECT_DOUBLE_EQ(b, c.adjustedSecond) << c.first << " " << c.second;
    }
    EXPECT_DOUBLE_EQ(upperTailPValue({1, 2, 3, 4}, 3), 3.0 / 5);
    EXPECT_DOUBLE_EQ(upperTailPValue({1, 2, 3, 4}, 9), 1.0 / 5) << "never 0";
    std::vector<std::int64_t> values(1001);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::int64_t>(values.size() - i); // 1001 down to 1
    const CNullRange range = nullRange(values, 10);
    EXPECT_DOUBLE_EQ(range.low, 2.6);
    EXPECT_DOUBLE_EQ(range.median, 50.1);
    EXPECT_DOUBLE_EQ(range.high, 97.6);
}

TEST(Statistics, TopBinsArePooledUntilEachExpectsFive)
{
    const std::array<double, 7> p = redHitProbabilities();
    struct {
        std::int64_t tickets;
        int pooledFrom, bins;
    } cases[] = {{17280, 4, 5}, {285, 3, 4}, {100, 3, 4}, {40, 2, 3}, {10, 0, 0}};
    // With 17280 tickets, five or more hits expect about 2.5, so they join the four-hit bin, which
    // leaves bins 0 to 4. With 40 tickets, three or more expect 2.3 and pooling goes down to two
    // hits. With 10, even the zero-hit bin expects only 2.7, so there are no bins and no test.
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
    // The last entry pools the counts from three hits up, 50 + 10.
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
    std::vector<CTargetTickets> targets = syntheticTargets(2, 21, blindTicket);
    targets[0].prizes = {6000000, 0, 0, 0, 0, 0};
    const CBacktestTicket second = targets[1].draw;
    CBacktestTicket near = second;
    int used = 3;
    for (std::int32_t red = 1; used < 6; ++red)
        if (std::find(second.reds.begin(), second.reds.end(), red) == second.reds.end())
            near.reds[used++] = red;
    std::sort(near.reds.begin(), near.reds.end());
    targets[0].predictor.fill(targets[0].draw);
    targets[1].predictor.fill(near);
    const CBacktestReport report = backtestFigures(figuresInput(targets, 5, 0));
    EXPECT_EQ(report.draws, 2);
    EXPECT_EQ(report.tickets, 10);
    EXPECT_EQ(report.predictor.redHits, (RedHitCounts{0, 0, 0, 5, 0, 0, 5}));
    EXPECT_EQ(report.predictor.prizes, (PrizeCounts{5, 0, 0, 0, 5, 0}));
    EXPECT_EQ(report.predictor.wonYuan, 5 * 6000000 + 5 * 10);
    EXPECT_EQ(report.predictor.fairWonYuan, 5 * 10);
    EXPECT_EQ(report.predictor.spentYuan, 20);
    EXPECT_DOUBLE_EQ(report.predictor.fairReturnPerYuan, 50.0 / 20);
    EXPECT_DOUBLE_EQ(report.predictor.meanRedHits.value, 4.5);
    EXPECT_DOUBLE_EQ(report.predictor.blueHitRate.value, 1.0);
    EXPECT_LE(report.predictor.meanRedHits.high, 6) << "clipped to what is possible";
    EXPECT_LE(report.predictor.blueHitRate.high, 1);
    EXPECT_EQ(report.drawsWithTopAmounts, 1);
    ASSERT_EQ(report.predictor.topPrizes.size(), 5u);
    EXPECT_EQ(report.predictor.topPrizes[0].yuan, 6000000);
    EXPECT_EQ(report.predictor.cumulativeReturn.size(), 2u);
    EXPECT_DOUBLE_EQ(report.predictor.cumulativeReturn[0], 3000000.0);
    EXPECT_EQ(report.diversity.distinctTickets, 2);
    EXPECT_EQ(report.diversity.drawsWithOneTicket, 2);
    EXPECT_FALSE(report.predictor.fit.done) << "10 tickets are too few for the test";
    EXPECT_EQ(report.targets, targets) << "the report keeps what it scored";
}

TEST(Figures, RandomPickerIsUniformAndRepeatable)
{
    std::array<std::int64_t, 16> blues{};
    std::array<std::int64_t, 34> reds{};
    constexpr int tickets = 32000;
    for (int t = 0; t < tickets; ++t) {
        const CTicketMask ticket = ticketMask(randomTicket(9, 2024001 + t / 5, t % 5));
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
    EXPECT_EQ(randomTicket(9, 2024001, 0), randomTicket(9, 2024001, 0));
    EXPECT_NE(randomTicket(9, 2024001, 0).reds, randomTicket(10, 2024001, 0).reds);
}

// 120 draws give 83 targets and 415 tickets, enough for the test to be done. The second report
// repeats the walk on two threads as well as the simulations, so both must be repeatable.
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
