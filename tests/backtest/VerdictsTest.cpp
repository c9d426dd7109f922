// What a report may conclude: no verdict on short ranges or intervals without width, bounds
// that are possible, "better" only with how likely chance alone is, the "better" verdict at its
// nominal rate on null ranges, and the money against the fair baseline.
#include "backtest/Verdicts.h"
#include "BacktestFixtures.h"
#include "backtest/ReportText.h"
#include "dataserver/service/BacktestPage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Tickets that share `reds` reds with the draw (the rest picked from the reds not drawn) and,
// when `blue`, its blue.
auto sharing(int reds, bool blue)
{
    return [reds, blue](const CBacktestTicket& draw, CSeededRandom& random, int) {
        CBacktestTicket ticket;
        std::array<std::int32_t, lottery::redMax> others{};
        int count = 0;
        for (std::int32_t red = 1; red <= lottery::redMax; ++red)
            if (std::find(draw.reds.begin(), draw.reds.end(), red) == draw.reds.end())
                others[count++] = red;
        for (int i = 0; i < lottery::redsPerDraw; ++i) {
            if (i < reds) {
                ticket.reds[i] = draw.reds[i];
            } else {
                const int j =
                    i - reds + static_cast<int>(random.Below(static_cast<std::uint32_t>(count - (i - reds))));
                std::swap(others[i - reds], others[j]);
                ticket.reds[i] = others[i - reds];
            }
        }
        std::sort(ticket.reds.begin(), ticket.reds.end());
        ticket.blue = blue ? draw.blue : draw.blue % lottery::blueMax + 1;
        return ticket;
    };
}

// Tickets of even passes share no red with the draw, the others are blind: unlucky.
CBacktestTicket halfMissing(const CBacktestTicket& draw, CSeededRandom& random, int pass)
{
    return pass % 2 == 0 ? sharing(0, false)(draw, random, pass) : blindTicket(draw, random, pass);
}

// One ticket of five is the draw itself, the others blind: lucky.
CBacktestTicket oneExact(const CBacktestTicket& draw, CSeededRandom& random, int pass)
{
    return pass == 0 ? draw : blindTicket(draw, random, pass);
}

// Tickets of even passes share 2 reds with the draw, the others are blind.
CBacktestTicket halfSharing(const CBacktestTicket& draw, CSeededRandom& random, int pass)
{
    return pass % 2 == 0 ? sharing(2, false)(draw, random, pass) : blindTicket(draw, random, pass);
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Verdicts, ShortLuckyAndFlatRangesSayOnlyWhatTheFiguresShow)
{
    struct CCase {
        const char* what;
        std::vector<CTargetTickets> targets;
        Verdict red, blue;
    };
    const CCase cases[] = {
        {"3 draws, one ticket a draw the draw itself", syntheticTargets(3, 1, oneExact), Verdict::tooFew,
         Verdict::tooFew},
        {"2 draws, every ticket 2 reds and no blue", syntheticTargets(2, 2, sharing(2, false)),
         Verdict::tooFew, Verdict::tooFew},
        {"30 lucky draws", syntheticTargets(30, 3, oneExact), Verdict::tooFew, Verdict::tooFew},
        {"120 draws, every ticket exactly 1 red: no width", syntheticTargets(120, 4, sharing(1, false)),
         Verdict::tooFew, Verdict::tooFew},
        {"120 draws, every ticket 2 reds and the blue: no width", syntheticTargets(120, 5, sharing(2, true)),
         Verdict::tooFew, Verdict::tooFew},
        {"120 draws, every other ticket 2 reds and never the blue", syntheticTargets(120, 5, halfSharing),
         Verdict::better, Verdict::worse},
        {"120 lucky draws", syntheticTargets(120, 6, oneExact), Verdict::better, Verdict::better},
        {"120 draws, every other ticket no red and never the blue", syntheticTargets(120, 7, halfMissing),
         Verdict::worse, Verdict::worse},
        {"150 blind draws", syntheticTargets(150, 8, blindTicket), Verdict::notDistinguishable,
         Verdict::notDistinguishable},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CBacktestReport report = backtestFigures(figuresInput(c.targets, 9));
        const CVerdicts verdicts = verdictsOf(report);
        EXPECT_EQ(verdicts.red, c.red);
        EXPECT_EQ(verdicts.blue, c.blue);
        const CPickerFigures& p = report.predictor;
        for (const CPickerFigures* picker : {&report.predictor, &report.random}) {
            EXPECT_GE(picker->meanRedHits.low, 0);
            EXPECT_LE(picker->meanRedHits.high, 6);
            EXPECT_GE(picker->blueHitRate.low, 0);
            EXPECT_LE(picker->blueHitRate.high, 1);
            EXPECT_GE(picker->tests.fairReturn.low, 0);
        }
        const std::vector<std::string> lines = verdictLines(report);
        for (const std::string& line : lines) {
            EXPECT_TRUE(!has(line, "better than random") || has(line, "chance alone")) << line;
            EXPECT_FALSE(has(line, "no better than random")) << line;
        }
        const std::string plain = lines.back();
        // The closing line is chosen once, for the tool's text and the published page alike.
        const CClosingLine closing = closingLineOf(report, verdicts);
        EXPECT_EQ(closing.verdict, verdicts.anyBetter() ? Verdict::better : c.red);
        const std::string draws = std::to_string(report.draws);
        const std::string pageClosing = closing.verdict == Verdict::better ? "在这些开奖中预测的命中多于随机选号"
                                        : closing.verdict == Verdict::tooFew ? draws + " 期太少，无法判断预测"
                                        : closing.verdict == Verdict::worse
                                            ? "在这 " + draws + " 期中，预测号码命中的红球少于随机选号"
                                            : "在这 " + draws + " 期中，预测号码与随机选号无法区分";
        EXPECT_TRUE(has(backtestPage(report), "<strong>结论：" + pageClosing)) << pageClosing;
        if (c.red == Verdict::tooFew) {
            EXPECT_TRUE(has(lines[0], "too few draws to judge")) << lines[0];
            EXPECT_TRUE(has(plain, "too few to judge")) << plain;
        } else if (verdicts.anyBetter()) {
            EXPECT_TRUE(
                has(plain, "chance alone gives a result at least this good with probability " +
                               formatText("%.4f", std::min(p.tests.redAdjusted, p.tests.blueAdjusted))))
                << plain;
        } else if (c.red == Verdict::worse) {
            EXPECT_TRUE(has(lines[0], "fewer hits than random picks")) << lines[0];
            EXPECT_TRUE(has(plain, "hit fewer reds than random picks")) << plain;
        } else {
            EXPECT_TRUE(has(lines[0], "not distinguishable from random")) << lines[0];
            EXPECT_TRUE(has(plain, "not distinguishable from random picks")) << plain;
        }
    }
}

TEST(Verdicts, TheMinimumOfDrawsComesFromThePower)
{
    // 100 draws of five random tickets see a 10 % gain in red hits with 80 % power.
    EXPECT_EQ(minimumVerdictDraws(), 100);
    const CBacktestReport report =
        backtestFigures(figuresInput(syntheticTargets(400, 8, blindTicket), 3, 999));
    // Four times the draws halve the detectable gain: about 5 % (the spread of the null runs,
    // not the formula, gives it).
    EXPECT_NEAR(detectableRedGain(report), 0.05, 0.006);
    bool said = false;
    for (const std::string& line : verdictLines(report))
        said = said ||
               has(line, formatText("a gain of %.1f %% in mean red hits would be detected with 80 %% power",
                                    detectableRedGain(report) * 100));
    EXPECT_TRUE(said);
}

TEST(Verdicts, BetterComesOutAtItsNominalRateOnNullRanges)
{
    // Blind tickets on 400 ranges of 100 draws, each with its own seed: Holm keeps the chance of
    // any "better" at or below 5 %. Seeded throughout, so the count is always the same one.
    constexpr int ranges = 400;
    int better = 0, redBetter = 0;
    for (int r = 0; r < ranges; ++r) {
        const CBacktestReport report = backtestFigures(
            figuresInput(syntheticTargets(100, 1000 + static_cast<std::uint64_t>(r), blindTicket),
                         static_cast<std::uint64_t>(r), 199));
        const CVerdicts verdicts = verdictsOf(report);
        better += verdicts.anyBetter() ? 1 : 0;
        redBetter += verdicts.red == Verdict::better ? 1 : 0;
    }
    // Nominal 5 % (red alone about 2.5 %); binomial spread on 400 ranges is about 1.1 %.
    EXPECT_GE(better, 8);
    EXPECT_LE(better, 32);
    EXPECT_LE(redBetter, better);
    EXPECT_LE(redBetter, 20);
}

TEST(Verdicts, MoneyIsJudgedAgainstTheFairBaseline)
{
    std::vector<CTargetTickets> targets = syntheticTargets(150, 11, blindTicket);
    CBacktestReport report = backtestFigures(figuresInput(targets, 4, 999));
    const CNullTests& tests = report.predictor.tests;
    EXPECT_LE(tests.fairReturn.low, tests.fairReturn.median);
    EXPECT_LE(tests.fairReturn.median, tests.fairReturn.high);
    EXPECT_LT(tests.fairReturn.low, report.exact.fairReturnPerYuan);
    EXPECT_GT(tests.fairReturn.high, report.exact.fairReturnPerYuan);
    const auto moneyLine = [](const CBacktestReport& r) {
        for (const std::string& line : verdictLines(r))
            if (line.rfind("Money:", 0) == 0)
                return line;
        return std::string();
    };
    std::string money = moneyLine(report);
    EXPECT_TRUE(has(money, "random picks expect 0.2432 from those prizes")) << money;
    EXPECT_TRUE(has(money, formatText("%.4f to %.4f", tests.fairReturn.low, tests.fairReturn.high))) << money;
    EXPECT_FALSE(has(money, "1st and 2nd")) << "no target published their amounts";
    EXPECT_TRUE(has(reportTable(report), "0.2432"));

    targets[3].prizes = {5000000, 100000, 3000, 200, 10, 5};
    report = backtestFigures(figuresInput(targets, 4, 999));
    money = moneyLine(report);
    EXPECT_TRUE(has(money, "with the 1st and 2nd prizes at their published amounts")) << money;
    EXPECT_TRUE(has(money, "0.2432")) << "the fair baseline stays the one judged against";
    EXPECT_GT(report.exact.returnPerYuan, report.exact.fairReturnPerYuan);
}

} // namespace

namespace {

TEST(ReportText, FormatsSentencesOfAnyLength)
{
    // The question line and the Chinese page's sentences pass 511 bytes.
    const std::string long_ = std::string(700, 'x') + "红球";
    EXPECT_EQ(formatText("%s %d", long_.c_str(), 42), long_ + " 42");
    EXPECT_EQ(formatText("%.4f", 0.24316), "0.2432");
}

} // namespace
