/*
 * Scores the tickets of both pickers against the real draws, then asks how often chance alone
 * would do as well. backtestFigures spreads the targets into vectors that share one index per
 * draw, and pickerFigures turns these into hits, prizes and returns. simulate keeps the tickets
 * fixed and replaces the draws with random ones, and nullTests ranks the observed totals among
 * those runs. The exact baseline, the ticket count and both pickers' figures must be in the report
 * before simulate, which reads them. Each random stream is keyed by seed and issue or run number,
 * so neither sharding nor threads change a result.
 */
#include "backtest/BacktestFigures.h"

#include "backtest/ExactBaseline.h"
#include "backtest/SeededRandom.h"
#include "backtest/Statistics.h"

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <utility>

namespace {

// Keys that keep the random picker's and the null runs' streams apart from each other.
constexpr std::uint64_t randomPickerStream = 0x5049434b; // "PICK"
constexpr std::uint64_t nullRunStream = 0x4e554c4c;      // "NULL"

using DrawTickets = std::array<CTicketMask, backtest::passesPerDraw>;

// What a null run counts for one picker: whole numbers, so a run ties the observed run exactly.
struct CRunCounts {
    std::int64_t reds = 0;
    std::int64_t blues = 0;
    // Sums the amounts in FairAmounts only, so 1st and 2nd prizes count in `prizes` but add 0
    // here.
    std::int64_t fairYuan = 0;
    PrizeCounts prizes{};
    RedHitCounts redHits{};
};

// The 3rd to 6th prize amounts of each target, indexed by level - 1 (0 for the 1st and 2nd).
using FairAmounts = std::array<std::int64_t, lottery::prizeLevels>;

// Index d means the same target in all three vectors, so `tickets` and `fair` need an entry for
// each draw.
CRunCounts runCounts(const std::vector<DrawTickets>& tickets, const std::vector<CTicketMask>& draws,
                     const std::vector<FairAmounts>& fair)
{
    CRunCounts out;
    for (std::size_t d = 0; d < draws.size(); ++d)
        for (const CTicketMask& ticket : tickets[d]) {
            const CTicketScore hit = scoreTicket(ticket, draws[d]);
            out.reds += hit.reds;
            out.blues += hit.blue ? 1 : 0;
            ++out.redHits[hit.reds];
            // Level 0 means no prize; winning levels start at 1, hence the level - 1 in the
            // arrays.
            if (const int level = prizeLevel(hit)) {
                ++out.prizes[level - 1];
                out.fairYuan += fair[d][level - 1];
            }
        }
    return out;
}

// Each draw enters the intervals as one value, the mean over its tickets, because tickets of one
// draw are scored against the same numbers and do not vary independently. Five tickets with 1, 2,
// 0, 1 and 1 red hits give one value, 1.0.
CPickerFigures pickerFigures(const std::vector<DrawTickets>& tickets, const std::vector<CTicketMask>& draws,
                             const std::vector<CTargetTickets>& targets)
{
    CPickerFigures figures;
    std::vector<double> reds, blues;
    for (std::size_t d = 0; d < draws.size(); ++d) {
        double drawReds = 0, drawBlues = 0;
        std::int64_t drawWon = 0;
        for (const CTicketMask& ticket : tickets[d]) {
            const CTicketScore hit = scoreTicket(ticket, draws[d]);
            ++figures.redHits[hit.reds];
            drawReds += hit.reds;
            drawBlues += hit.blue ? 1 : 0;
            const int level = prizeLevel(hit);
            if (level == 0)
                continue;
            ++figures.prizes[level - 1];
            // Without a known amount the win still counts in `prizes` and in unknownAmountWins,
            // but adds 0 yuan to the winnings.
            const std::optional<std::int64_t> yuan = prizeYuan(level, targets[d].prizes);
            drawWon += yuan.value_or(0);
            figures.fairWonYuan += isFairLevel(level) ? yuan.value_or(0) : 0;
            figures.unknownAmountWins += yuan ? 0 : 1;
            if (!isFairLevel(level))
                figures.topPrizes.push_back({targets[d].issue, level, yuan});
        }
        const double count = static_cast<double>(tickets[d].size());
        reds.push_back(drawReds / count);
        blues.push_back(drawBlues / count);
        figures.wonYuan += drawWon;
        figures.spentYuan += static_cast<std::int64_t>(tickets[d].size()) * lottery::ticketYuan;
        // Totals up to and including this draw, which is why both sums are updated first. At 2
        // yuan a ticket and five tickets a draw, 10 yuan won in the first draw and none in the
        // second give 1.0, then 0.5.
        figures.cumulativeReturn.push_back(static_cast<double>(figures.wonYuan) /
                                           static_cast<double>(figures.spentYuan));
    }
    figures.meanRedHits = blockInterval(reds, 0, lottery::redsPerDraw);
    figures.blueHitRate = blockInterval(blues, 0, 1);
    // With no targets nothing was spent, and the division would be by zero.
    if (figures.spentYuan > 0) {
        figures.returnPerYuan = static_cast<double>(figures.wonYuan) / static_cast<double>(figures.spentYuan);
        figures.fairReturnPerYuan =
            static_cast<double>(figures.fairWonYuan) / static_cast<double>(figures.spentYuan);
    }
    return figures;
}

// Runs body(i) for i = 0 .. count - 1 on `threads` threads; each i on exactly one.
template <typename Body>
void parallelFor(int count, int threads, const Body& body)
{
    // The shared counter hands out each index once, so a thread that finishes early simply takes
    // the next one.
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        // If the system gives no more threads, the ones already started and the caller finish the
        // work. Letting the exception out would destroy joinable threads, which ends the program.
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    // The caller is one of the `threads`, so the pool starts at t = 1 and a count of 1 or less
    // runs everything here.
    work();
    // The workers hold references to `next`, `count` and `body`, so none may outlive this call.
    for (std::thread& thread : pool)
        thread.join();
}

// The tests of one picker from its null runs.
void nullTests(CPickerFigures& picker, const std::vector<CRunCounts>& runs, const CFitBins& bins,
               std::int64_t tickets)
{
    // Reads the observed hits, prizes and yuan out of `picker`, so pickerFigures must have filled
    // it. `runs` must not be empty, since the mean below divides by its size.
    CNullTests& tests = picker.tests;
    tests.simulations = static_cast<int>(runs.size());
    std::vector<std::int64_t> reds, blues, fair;
    for (const CRunCounts& run : runs) {
        reds.push_back(run.reds);
        blues.push_back(run.blues);
        fair.push_back(run.fairYuan);
    }
    // Rebuilds the total from the hit counts: three tickets with 2 reds and one with 4 give 3 * 2
    // + 4 = 10.
    std::int64_t observedReds = 0;
    for (int k = 0; k < lottery::redHitKinds; ++k)
        observedReds += k * picker.redHits[k];
    // Every draw has the same number of tickets, so the mean of the per-draw rates times all
    // tickets is the hit count again. Rounding removes the floating-point error, so ties with the
    // runs are exact: 0.15 over 20 tickets is 3.
    const std::int64_t observedBlues = std::llround(picker.blueHitRate.value * static_cast<double>(tickets));
    tests.redPValue = upperTailPValue(reds, observedReds);
    tests.bluePValue = upperTailPValue(blues, observedBlues);
    // Only the red and blue tests are corrected for each other; the p-values of the fair return
    // and the prize levels are stored as they come.
    std::tie(tests.redAdjusted, tests.blueAdjusted) = holm(tests.redPValue, tests.bluePValue);
    tests.fairReturnPValue = upperTailPValue(fair, picker.fairWonYuan);
    for (int level = 0; level < lottery::prizeLevels; ++level) {
        std::vector<std::int64_t> counts;
        for (const CRunCounts& run : runs)
            counts.push_back(run.prizes[level]);
        tests.prizePValues[level] = upperTailPValue(counts, picker.prizes[level]);
    }
    double sum = 0, squares = 0;
    for (std::int64_t value : reds)
        sum += static_cast<double>(value);
    const double mean = sum / static_cast<double>(reds.size());
    for (std::int64_t value : reds)
        squares += (static_cast<double>(value) - mean) * (static_cast<double>(value) - mean);
    // Sample standard deviation of the runs' red totals, brought down to one ticket. Totals of 98,
    // 100 and 102 have squares of 8, so sqrt(8 / 2) = 2, and over 100 tickets 0.02. The divisor is
    // kept at 1 or more so that a single run gives 0 and not 0 / 0.
    tests.redMeanSpread =
        std::sqrt(squares / static_cast<double>(std::max<std::size_t>(reds.size() - 1, 1))) /
        static_cast<double>(tickets);
    tests.fairReturn = nullRange(fair, static_cast<double>(picker.spentYuan));

    // One bin leaves no degree of freedom to test, so `fit` stays untouched.
    if (bins.bins < 2)
        return;
    CFitTest& fit = picker.fit;
    fit.done = true;
    fit.statistic = chiSquare(bins, picker.redHits);
    fit.degrees = bins.bins - 1;
    // A pooled bin that starts at the last kind holds that kind alone, so nothing is pooled and
    // one past the last kind is reported. With 7 kinds, 6 becomes 7, while 4 stays and means that
    // 4, 5 and 6 share a bin.
    fit.pooledFrom = bins.pooledFrom == lottery::redHitKinds - 1 ? lottery::redHitKinds : bins.pooledFrom;
    fit.simulations = tests.simulations;
    std::int64_t asFar = 0;
    // The tiny tolerance counts a run as a tie when its statistic differs from the observed one
    // only by rounding.
    for (const CRunCounts& run : runs)
        asFar += chiSquare(bins, run.redHits) >= fit.statistic * (1 - 1e-12) ? 1 : 0;
    // The observed run counts as one of the runs, so the p-value is never 0: with 9999 runs and
    // none as far it is 1 / 10000.
    fit.pValue = static_cast<double>(asFar + 1) / static_cast<double>(tests.simulations + 1);
}

// Both pickers' tests over the same simulated null runs.
void simulate(CBacktestReport& report, const std::vector<DrawTickets>& predictor,
              const std::vector<DrawTickets>& random, const std::vector<FairAmounts>& fair,
              const CFiguresInput& input)
{
    if (input.simulations < 1 || predictor.empty())
        return;
    const std::size_t runs = static_cast<std::size_t>(input.simulations);
    // Sized up front so that each run writes only its own element and the threads need no lock.
    std::vector<CRunCounts> ofPredictor(runs), ofRandom(runs);
    parallelFor(input.simulations, input.threads, [&](int run) {
        // Keyed by the run number and not by the thread, which keeps the result the same for any
        // thread count.
        CSeededRandom stream(mixSeed(input.seed ^ nullRunStream, static_cast<std::uint64_t>(run)));
        std::vector<CTicketMask> nullDraws(predictor.size());
        for (CTicketMask& draw : nullDraws) {
            const CRandomNumbers numbers = randomNumbers(stream);
            draw = ticketMask({numbers.reds, numbers.blue});
        }
        // Both pickers meet the same null draws, with their real tickets, so repeated or similar
        // tickets weigh in the null runs as they do in the observed one.
        ofPredictor[static_cast<std::size_t>(run)] = runCounts(predictor, nullDraws, fair);
        ofRandom[static_cast<std::size_t>(run)] = runCounts(random, nullDraws, fair);
    });
    // The bins come from the exact probabilities and the ticket count, not from observed hits, so
    // one set serves both pickers and every run.
    const CFitBins bins = fitBins(report.exact.redHitProbabilities, report.tickets);
    nullTests(report.predictor, ofPredictor, bins, report.tickets);
    nullTests(report.random, ofRandom, bins, report.tickets);
}

CDiversity diversity(const std::vector<DrawTickets>& tickets)
{
    CDiversity out;
    // A ticket is told apart by its red set and blue together; the same reds with another blue are
    // another ticket.
    std::set<std::pair<std::uint64_t, std::int32_t>> distinct;
    for (const DrawTickets& draw : tickets) {
        std::set<std::pair<std::uint64_t, std::int32_t>> ofDraw;
        for (const CTicketMask& ticket : draw) {
            ++out.blues[ticket.blue - 1];
            // Red n sits at bit n of the mask, so bit 0 is skipped and the count goes to index n -
            // 1.
            for (int red = 1; red <= lottery::redMax; ++red)
                out.reds[red - 1] += (ticket.reds >> red) & 1;
            distinct.insert({ticket.reds, ticket.blue});
            ofDraw.insert({ticket.reds, ticket.blue});
        }
        // A set of size 1 means that all passes of this draw gave the same ticket.
        out.drawsWithOneTicket += ofDraw.size() == 1 ? 1 : 0;
    }
    out.distinctTickets = static_cast<std::int64_t>(distinct.size());
    return out;
}

DrawTickets masks(const std::array<CBacktestTicket, backtest::passesPerDraw>& tickets)
{
    DrawTickets out;
    for (int p = 0; p < backtest::passesPerDraw; ++p)
        out[p] = ticketMask(tickets[p]);
    return out;
}

} // namespace

CTicketMask ticketMask(const CBacktestTicket& ticket)
{
    return ticketMask(ticket.reds, ticket.blue);
}

CBacktestTicket randomTicket(std::uint64_t seed, std::int32_t issue, int ticket)
{
    // The key depends on the issue and not on the position in the run, so a shard draws the same
    // tickets as the whole run. Times 8 leaves room for tickets 0 to 7: issue 2024078 with ticket
    // 3 gives 16192627, and the next issue starts at 16192632. More than eight tickets a draw
    // would share keys.
    CSeededRandom stream(mixSeed(seed ^ randomPickerStream,
                                 static_cast<std::uint64_t>(issue) * 8 + static_cast<std::uint64_t>(ticket)));
    const CRandomNumbers numbers = randomNumbers(stream);
    return {numbers.reds, numbers.blue};
}

std::vector<CTargetTickets> walkTargets(const std::vector<CBacktestDraw>& history,
                                        const CWalkForwardPlan& plan, const CWalkForwardResult& walk)
{
    std::vector<CTargetTickets> targets;
    // lastTarget is included. `predictions` starts at the first target and not at the start of the
    // history, hence the offset below.
    for (std::size_t t = plan.firstTarget; t <= plan.lastTarget; ++t) {
        const CBacktestDraw& draw = history[t];
        CTargetTickets& target = targets.emplace_back();
        target.issue = draw.issue;
        for (int i = 0; i < lottery::redsPerDraw; ++i)
            target.draw.reds[i] = draw.numbers[record::drawFirstRed + i];
        target.draw.blue = draw.numbers[record::drawBlue];
        target.prizes = draw.prizes;
        for (int p = 0; p < backtest::passesPerDraw; ++p) {
            const CSelectedNumbers& numbers = walk.predictions[t - plan.firstTarget][p];
            target.predictor[p] = {numbers.reds, numbers.blue};
            target.random[p] = randomTicket(plan.seed, draw.issue, p);
        }
    }
    return targets;
}

CBacktestReport backtestFigures(const CFiguresInput& input)
{
    std::vector<CTicketMask> draws;
    std::vector<DrawPrizeAmounts> amounts;
    std::vector<FairAmounts> fair;
    std::vector<DrawTickets> predictor, random;
    CBacktestReport report;
    // One pass fills all vectors, which keeps index d on the same target everywhere.
    for (const CTargetTickets& target : input.targets) {
        draws.push_back(ticketMask(target.draw));
        amounts.push_back(target.prizes);
        FairAmounts& paid = fair.emplace_back();
        // An unknown amount becomes 0 here just as in pickerFigures, so observed and simulated
        // yuan are counted by the same rule.
        for (int level = 1; level <= lottery::prizeLevels; ++level)
            paid[level - 1] = isFairLevel(level) ? prizeYuan(level, target.prizes).value_or(0) : 0;
        report.drawsWithPrizeAmounts += target.prizes != DrawPrizeAmounts{} ? 1 : 0;
        // Either of the two top levels is enough, so a draw with only a jackpot amount counts here
        // and in the line above.
        report.drawsWithTopAmounts += target.prizes[0] > 0 || target.prizes[1] > 0 ? 1 : 0;
        predictor.push_back(masks(target.predictor));
        random.push_back(masks(target.random));
    }
    report.version = input.version;
    report.seed = input.seed;
    report.command = input.command;
    report.part = input.part;
    // front() and back() must not be called on an empty vector; without targets the issues keep
    // their defaults.
    if (!input.targets.empty()) {
        report.firstIssue = input.targets.front().issue;
        report.lastIssue = input.targets.back().issue;
    }
    report.draws = static_cast<std::int64_t>(input.targets.size());
    report.tickets = report.draws * backtest::passesPerDraw;
    report.historyDraws = input.historyDraws;
    report.exact = exactBaseline(amounts);
    report.predictor = pickerFigures(predictor, draws, input.targets);
    report.random = pickerFigures(random, draws, input.targets);
    report.diversity = diversity(predictor);
    // Comes after the baseline and both pickers' figures, which it reads from `report` and
    // completes with the tests.
    simulate(report, predictor, random, fair, input);
    report.targets = input.targets;
    return report;
}

CSeedFigures seedFigures(const CBacktestReport& report)
{
    // Filled by position, so the order must follow the fields of CSeedFigures. The p-value is the
    // uncorrected one of the red test.
    return {report.seed, report.predictor.meanRedHits.value, report.predictor.blueHitRate.value,
            report.predictor.fairReturnPerYuan, report.predictor.tests.redPValue};
}
