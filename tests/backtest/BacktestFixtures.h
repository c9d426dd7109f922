// Small histories and reports for the backtest's tests.
#pragma once

#include "backtest/BacktestFigures.h"
#include "backtest/BacktestHistory.h"
#include "backtest/SeededRandom.h"

#include <string>
#include <utility>
#include <vector>

// `count` uniform random draws, oldest first, one a day from 1 January 2024 on.
inline std::vector<CBacktestDraw> generatedHistory(std::size_t count, std::uint64_t seed)
{
    CSeededRandom random(seed);
    std::vector<CBacktestDraw> history(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CRandomNumbers numbers = randomNumbers(random);
        const auto n = static_cast<std::int32_t>(i + 1);
        history[i].numbers = {24000 + n,       numbers.reds[0], numbers.reds[1], numbers.reds[2],
                              numbers.reds[3], numbers.reds[4], numbers.reds[5], numbers.blue};
        history[i].day = 20240000 + n; // ordered, which is all the walk needs
    }
    orderHistory(history);
    return history;
}

// A pass that depends on every number it is given and on nothing else: recent draws weigh
// more, and the seed only breaks ties.
inline std::optional<DrawScores> weightedPass(const std::vector<DrawRecord>& draws, unsigned int seed)
{
    DrawScores scores{};
    for (std::size_t age = 0; age < draws.size(); ++age) {
        const float weight = 1.0f / static_cast<float>(age + 1);
        for (int i = 1; i <= 6; ++i)
            scores[draws[age][i] - 1] += weight;
        scores[33 + draws[age][7] - 1] += weight;
    }
    for (int i = 0; i < predictor::patternSize; ++i)
        scores[i] += static_cast<float>((seed >> (i % 32)) & 1) * 1e-4f;
    return scores;
}

// The figures of `targets` as a run with `seed` gives them.
inline CFiguresInput figuresInput(std::vector<CTargetTickets> targets, std::uint64_t seed,
                                  int simulations = 199)
{
    CFiguresInput input;
    input.targets = std::move(targets);
    input.seed = seed;
    input.version = "test";
    input.command = "quorvel-backtest --seed " + std::to_string(seed) + " test-history.txt";
    input.historyDraws = static_cast<std::int64_t>(input.targets.size()) + 37;
    input.simulations = simulations;
    input.threads = 2;
    return input;
}

// A whole report of the weighted pass over `history`.
inline CBacktestReport weightedReport(const std::vector<CBacktestDraw>& history, std::uint64_t seed,
                                      int simulations = 199)
{
    CWalkForwardPlan plan;
    std::string problem;
    planTargets(history, 0, 0, plan, problem);
    plan.seed = seed;
    plan.threads = 2;
    const CWalkForwardResult walk = runWalkForward(history, plan, weightedPass);
    CFiguresInput input = figuresInput(walkTargets(history, plan, walk), seed, simulations);
    input.historyDraws = static_cast<std::int64_t>(history.size());
    return backtestFigures(input);
}

// `draws` targets of uniform random draws from `seed`, each with five tickets made by `pick`
// from the draw (the predictor's) and five uniform random ones, no published amounts.
template <typename Pick>
std::vector<CTargetTickets> syntheticTargets(std::size_t draws, std::uint64_t seed, const Pick& pick)
{
    CSeededRandom random(seed);
    std::vector<CTargetTickets> targets(draws);
    for (std::size_t d = 0; d < draws; ++d) {
        CTargetTickets& target = targets[d];
        target.issue = 2024001 + static_cast<std::int32_t>(d);
        const CRandomNumbers drawn = randomNumbers(random);
        target.draw = {drawn.reds, drawn.blue};
        for (int p = 0; p < backtest::passesPerDraw; ++p) {
            target.predictor[p] = pick(target.draw, random, p);
            const CRandomNumbers other = randomNumbers(random);
            target.random[p] = {other.reds, other.blue};
        }
    }
    return targets;
}

// A ticket that knows nothing of the draw.
inline CBacktestTicket blindTicket(const CBacktestTicket&, CSeededRandom& random, int)
{
    const CRandomNumbers numbers = randomNumbers(random);
    return {numbers.reds, numbers.blue};
}
