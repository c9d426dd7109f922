#include "backtest/BacktestFigures.h"

#include "backtest/ExactBaseline.h"
#include "backtest/SeededRandom.h"
#include "backtest/Statistics.h"

#include <atomic>
#include <set>
#include <thread>
#include <utility>

namespace {

// Keys that keep the random picker's and the null runs' streams apart from each other.
constexpr std::uint64_t randomPickerStream = 0x5049434b; // "PICK"
constexpr std::uint64_t nullRunStream = 0x4e554c4c;      // "NULL"

using DrawTickets = std::array<CTicketMask, backtest::passesPerDraw>;

RedHitCounts redHitCounts(const std::vector<DrawTickets>& tickets,
                                         const std::vector<CTicketMask>& draws)
{
    RedHitCounts counts{};
    for (std::size_t d = 0; d < draws.size(); ++d)
        for (const CTicketMask& ticket : tickets[d])
            ++counts[scoreTicket(ticket, draws[d]).reds];
    return counts;
}

CPickerFigures pickerFigures(const std::vector<DrawTickets>& tickets, const std::vector<CTicketMask>& draws,
                             const std::vector<const CBacktestDraw*>& targets)
{
    CPickerFigures figures;
    std::vector<double> reds, blues, returns;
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
            const std::optional<std::int64_t> yuan = prizeYuan(level, targets[d]->prizes);
            drawWon += yuan.value_or(0);
            figures.unknownAmountWins += yuan ? 0 : 1;
            if (level <= 2)
                figures.topPrizes.push_back({targets[d]->issue, level, yuan});
        }
        const double count = static_cast<double>(tickets[d].size());
        reds.push_back(drawReds / count);
        blues.push_back(drawBlues / count);
        returns.push_back(static_cast<double>(drawWon) / (count * lottery::ticketYuan));
        figures.wonYuan += drawWon;
        figures.spentYuan += static_cast<std::int64_t>(tickets[d].size()) * lottery::ticketYuan;
        figures.cumulativeReturn.push_back(static_cast<double>(figures.wonYuan) /
                                           static_cast<double>(figures.spentYuan));
    }
    figures.meanRedHits = blockInterval(reds);
    figures.blueHitRate = blockInterval(blues);
    figures.returnPerYuan = blockInterval(returns);
    return figures;
}

// Runs body(i) for i = 0 .. count - 1 on `threads` threads; each i on exactly one.
template <typename Body>
void parallelFor(int count, int threads, const Body& body)
{
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& thread : pool)
        thread.join();
}

// The tests of both pickers over the same simulated null runs.
void fitTests(CBacktestReport& report, const std::vector<DrawTickets>& predictor,
              const std::vector<DrawTickets>& random, std::size_t draws, const CFiguresInput& input)
{
    const CFitBins bins = fitBins(report.exact.redHitProbabilities, report.tickets);
    if (bins.bins < 2 || input.simulations < 1)
        return;
    const double observed[2] = {chiSquare(bins, report.predictor.redHits),
                                chiSquare(bins, report.random.redHits)};
    std::vector<std::array<char, 2>> asFar(static_cast<std::size_t>(input.simulations));
    parallelFor(input.simulations, input.plan.threads, [&](int run) {
        CSeededRandom stream(mixSeed(input.plan.seed ^ nullRunStream, static_cast<std::uint64_t>(run)));
        std::vector<CTicketMask> nullDraws(draws);
        for (CTicketMask& draw : nullDraws) {
            const CRandomNumbers numbers = randomNumbers(stream);
            draw = ticketMask(numbers.reds, numbers.blue);
        }
        const double simulated[2] = {chiSquare(bins, redHitCounts(predictor, nullDraws)),
                                     chiSquare(bins, redHitCounts(random, nullDraws))};
        for (int i = 0; i < 2; ++i)
            asFar[static_cast<std::size_t>(run)][i] = simulated[i] >= observed[i] * (1 - 1e-12) ? 1 : 0;
    });
    CPickerFigures* pickers[2] = {&report.predictor, &report.random};
    for (int i = 0; i < 2; ++i) {
        std::int64_t count = 0;
        for (const auto& flags : asFar)
            count += flags[i];
        CFitTest& fit = pickers[i]->fit;
        fit.done = true;
        fit.statistic = observed[i];
        fit.degrees = bins.bins - 1;
        fit.pooledFrom = bins.pooledFrom == 6 ? 7 : bins.pooledFrom; // "6 and up" is just 6
        fit.simulations = input.simulations;
        fit.pValue = static_cast<double>(count + 1) / static_cast<double>(input.simulations + 1);
    }
}

CDiversity diversity(const std::vector<DrawTickets>& tickets)
{
    CDiversity out;
    std::set<std::pair<std::uint64_t, std::int32_t>> distinct;
    for (const DrawTickets& draw : tickets) {
        std::set<std::pair<std::uint64_t, std::int32_t>> ofDraw;
        for (const CTicketMask& ticket : draw) {
            ++out.blues[ticket.blue - 1];
            for (int red = 1; red <= lottery::redMax; ++red)
                out.reds[red - 1] += (ticket.reds >> red) & 1;
            distinct.insert({ticket.reds, ticket.blue});
            ofDraw.insert({ticket.reds, ticket.blue});
        }
        out.drawsWithOneTicket += ofDraw.size() == 1 ? 1 : 0;
    }
    out.distinctTickets = static_cast<std::int64_t>(distinct.size());
    return out;
}

} // namespace

CTicketMask randomTicket(std::uint64_t seed, std::int32_t issue, int ticket)
{
    CSeededRandom stream(mixSeed(seed ^ randomPickerStream,
                                 static_cast<std::uint64_t>(issue) * 8 + static_cast<std::uint64_t>(ticket)));
    const CRandomNumbers numbers = randomNumbers(stream);
    return ticketMask(numbers.reds, numbers.blue);
}

CBacktestReport backtestFigures(const CFiguresInput& input)
{
    const std::vector<CBacktestDraw>& history = *input.history;
    const CWalkForwardPlan& plan = input.plan;
    std::vector<const CBacktestDraw*> targets;
    std::vector<CTicketMask> draws;
    std::vector<DrawPrizeAmounts> amounts;
    std::vector<DrawTickets> predictor, random;
    CBacktestReport report;
    for (std::size_t t = plan.firstTarget; t <= plan.lastTarget; ++t) {
        const CBacktestDraw& target = history[t];
        targets.push_back(&target);
        draws.push_back(drawTicket(target.numbers));
        amounts.push_back(target.prizes);
        report.drawsWithPrizeAmounts += target.prizes != DrawPrizeAmounts{} ? 1 : 0;
        DrawTickets& made = predictor.emplace_back();
        DrawTickets& picked = random.emplace_back();
        for (int p = 0; p < backtest::passesPerDraw; ++p) {
            const CSelectedNumbers& numbers = input.walk->predictions[t - plan.firstTarget][p];
            made[p] = ticketMask(numbers.reds, numbers.blue);
            picked[p] = randomTicket(plan.seed, target.issue, p);
        }
    }
    report.version = input.version;
    report.seed = plan.seed;
    report.command = input.command;
    report.firstIssue = history[plan.firstTarget].issue;
    report.lastIssue = history[plan.lastTarget].issue;
    report.draws = static_cast<std::int64_t>(targets.size());
    report.tickets = report.draws * backtest::passesPerDraw;
    report.historyDraws = static_cast<std::int64_t>(history.size());
    report.exact = exactBaseline(amounts);
    report.predictor = pickerFigures(predictor, draws, targets);
    report.random = pickerFigures(random, draws, targets);
    report.diversity = diversity(predictor);
    fitTests(report, predictor, random, draws.size(), input);
    return report;
}
