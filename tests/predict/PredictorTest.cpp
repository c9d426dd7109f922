/*
 * Checks how a draw becomes a row of zeros and ones, how neighbouring draws become training pairs,
 * and how a whole pass turns a history into scores. The encoding is tested against written-out
 * positions and then serves as the measure for the training pairs. Networks start from random
 * weights, so tests that compare scores for equality put both sides under a CPinnedLibrarySeed
 * with the same first seed. The pins share one process-wide counter, so each lives in a block that
 * ends before the next pin is made.
 */
#include "predict/Predictor.h"

#include "DrawHistory.h"
#include "PinnedLibrarySeed.h"
#include "ReferencePass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// Returns zero-based positions. A value other than exactly 0 or 1 fails the test here, so callers
// need to compare only the set.
std::set<int> onesOf(const DrawPattern& pattern)
{
    std::set<int> ones;
    for (int i = 0; i < predictor::patternSize; ++i) {
        if (pattern[i] == 1.0f)
            ones.insert(i);
        else
            EXPECT_EQ(pattern[i], 0.0f) << "position " << i;
    }
    return ones;
}

// A red r is expected at position r - 1 and a blue b at 33 + b - 1: red 33 gives 32, blue 1 gives
// 33 and blue 16 gives 48.
struct CEncodingCase {
    DrawRecord draw;
    std::set<int> ones;
};

// A draw with a red 33 or a blue 16 reaches the last positions of its colour; the issue number
// takes no part; balls outside their range set nothing.
const CEncodingCase encodingCases[] = {
    {{24001, 1, 2, 3, 4, 5, 33, 16}, {0, 1, 2, 3, 4, 32, 48}},
    {{24002, 33, 7, 1, 19, 25, 12, 1}, {0, 6, 11, 18, 24, 32, 33}},
    {{0, 10, 11, 12, 13, 14, 15, 9}, {9, 10, 11, 12, 13, 14, 41}},
    {{24003, 0, 2, 3, 4, 5, 6, 0}, {1, 2, 3, 4, 5}},
    {{24004, 34, -1, INT_MAX, INT_MIN, 5, 6, 17}, {4, 5}},
};

TEST(EncodeDraw, SetsTheSixRedsAndTheBlueOnly)
{
    for (const CEncodingCase& c : encodingCases) {
        SCOPED_TRACE(c.draw[0]);
        EXPECT_EQ(onesOf(encodeDraw(c.draw)), c.ones);
    }
}

TEST(EncodeDraw, AWellFormedDrawHasExactlySevenOnes)
{
    for (const DrawRecord& draw : generatedDrawHistory(200, 5))
        EXPECT_EQ(onesOf(encodeDraw(draw)).size(), 7u);
}

TEST(EncodeDraw, AReusedRowKeepsNothingOfBefore)
{
    std::array<fann_type, predictor::patternSize> row;
    // Neither 0 nor 1, so a position that was not rewritten shows. The two draws below share no
    // ball, so a one left over from the first would show as well.
    row.fill(0.75f);
    encodeDrawInto({1, 1, 2, 3, 4, 5, 6, 1}, row.data());
    encodeDrawInto({2, 28, 29, 30, 31, 32, 33, 16}, row.data());
    EXPECT_EQ(row, encodeDraw({2, 28, 29, 30, 31, 32, 33, 16}));
}

TEST(EncodeDraw, BallsOutOfRangeWriteNothingOutsideTheRow)
{
    // Without a range check, a red 0 would land at position -1 and a blue 17 at position 49, both
    // inside the guards. The buffer is not refilled between cases, so a stray write by an earlier
    // one is still seen at the end.
    constexpr int guard = 64;
    constexpr fann_type canary = -7.0f;
    std::array<fann_type, guard + predictor::patternSize + guard> buffer;
    buffer.fill(canary);
    for (const CEncodingCase& c : encodingCases)
        encodeDrawInto(c.draw, buffer.data() + guard);
    for (int i = 0; i < guard; ++i) {
        EXPECT_EQ(buffer[i], canary) << "before the row at " << i;
        EXPECT_EQ(buffer[guard + predictor::patternSize + i], canary) << "after the row at " << i;
    }
}

using TrainData = std::unique_ptr<fann_train_data, decltype(&fann_destroy_train)>;

TrainData filledTrainingSet(const std::vector<DrawRecord>& draws)
{
    TrainData data(fann_create_train(predictor::pairCount, predictor::patternSize, predictor::patternSize),
                   &fann_destroy_train);
    // The value 0.5 occurs in no encoded row, so a cell that fillTrainingPairs() leaves out cannot
    // pass for a written one.
    for (unsigned int k = 0; k < data->num_data; ++k) {
        std::fill_n(data->input[k], predictor::patternSize, 0.5f);
        std::fill_n(data->output[k], predictor::patternSize, 0.5f);
    }
    fillTrainingPairs(*data, draws);
    return data;
}

// The library's rows are bare pointers without a length; the copy makes them comparable with ==.
// The row must hold at least patternSize values.
DrawPattern rowOf(const fann_type* row)
{
    DrawPattern pattern;
    std::copy_n(row, predictor::patternSize, pattern.begin());
    return pattern;
}

TEST(FillTrainingPairs, PairKTeachesTheStepFromDrawKPlusOneToDrawK)
{
    // Exactly 37 draws in a vector of exactly that size: a read past the last one is caught by
    // the address sanitizer.
    const std::vector<DrawRecord> draws = generatedDrawHistory(predictor::drawsPerPass, 11);
    TrainData data = filledTrainingSet(draws);
    // Draws are newest first, so each pair leads from the older draw to the newer one: pair 0 has
    // draws[1] as input and draws[0] as output, and the last pair takes its input from
    // draws[pairCount].
    for (int k = 0; k < predictor::pairCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rowOf(data->input[k]), encodeDraw(draws[k + 1]));
        EXPECT_EQ(rowOf(data->output[k]), encodeDraw(draws[k]));
    }
}

TEST(FillTrainingPairs, DrawsFromIndex37OnHaveNoEffect)
{
    std::vector<DrawRecord> draws = generatedDrawHistory(predictor::drawsPerPass, 12);
    TrainData exact = filledTrainingSet(draws);
    const std::vector<DrawRecord> older = generatedDrawHistory(100, 13);
    draws.insert(draws.end(), older.begin(), older.end());
    TrainData longer = filledTrainingSet(draws);
    for (int k = 0; k < predictor::pairCount; ++k) {
        EXPECT_EQ(rowOf(exact->input[k]), rowOf(longer->input[k]));
        EXPECT_EQ(rowOf(exact->output[k]), rowOf(longer->output[k]));
    }
}

TEST(ScoreNextDraw, FewerThan37DrawsGiveNoScores)
{
    for (std::size_t count : {0u, 1u, 36u}) {
        std::vector<DrawRecord> draws = generatedDrawHistory(count, 3);
        draws.shrink_to_fit();
        EXPECT_FALSE(scoreNextDraw(draws).has_value()) << count << " draws";
    }
}

// Both bounds are open, so a score of exactly 1 or -1 fails too.
void expectValidScores(const DrawScores& scores)
{
    for (fann_type score : scores) {
        EXPECT_TRUE(std::isfinite(score));
        EXPECT_GT(score, -1.0f);
        EXPECT_LT(score, 1.0f);
    }
}

// One pass under a pinned seed against the same calls written out step by step: the same
// network, training set, settings, training stop and run input give the same scores.
void expectPassAsReference(const std::vector<DrawRecord>& draws)
{
    CPassStats stats;
    std::optional<DrawScores> scores;
    {
        // The block ends this pin before the reference takes its own, which starts again at 4242;
        // both networks therefore begin with the same weights.
        CPinnedLibrarySeed pin(4242);
        scores = scoreNextDraw(draws, &stats);
        EXPECT_EQ(CPinnedLibrarySeed::ReseedCount(), 1u) << "one network per pass";
    }
    CReferencePass reference;
    {
        CPinnedLibrarySeed pin(4242);
        reference = runReferencePass(draws);
    }
    ASSERT_TRUE(scores.has_value());
    expectValidScores(*scores);
    // Exact equality is meant: the same library calls on the same numbers leave no rounding
    // difference to allow for.
    EXPECT_EQ(*scores, reference.scores);
    EXPECT_EQ(stats.bitFail, reference.bitFail);
    // Training ends at zero bit fail or at the epoch limit.
    EXPECT_TRUE(reference.bitFail == 0 || reference.epochs == predictor::maxEpochs);
    EXPECT_GT(reference.epochs, 0u);
}

TEST(ScoreNextDraw, RealHistoryPassMatchesTheLibraryCallsWrittenOut)
{
    std::vector<DrawRecord> draws = readRealDrawHistory(QUORVEL_SHARED_DATA_DIR);
    // Has to come before the resize, which would fill up a short history with blank draws instead
    // of cutting it. A missing file fails here and is not replaced by generated draws.
    ASSERT_GE(draws.size(), predictor::drawsPerPass) << "no draw history in " << QUORVEL_SHARED_DATA_DIR;
    draws.resize(predictor::drawsPerPass);
    expectPassAsReference(draws);
}

TEST(ScoreNextDraw, GeneratedHistoryPassMatchesTheLibraryCallsWrittenOut)
{
    expectPassAsReference(generatedDrawHistory(predictor::drawsPerPass, 21));
}

TEST(ScoreNextDraw, TwoPassesDifferThroughTheirRandomStart)
{
    const std::vector<DrawRecord> draws = newestDraws(QUORVEL_SHARED_DATA_DIR, predictor::drawsPerPass);
    // No pin here, so the library seeds each of the two networks by itself.
    const std::optional<DrawScores> first = scoreNextDraw(draws);
    const std::optional<DrawScores> second = scoreNextDraw(draws);
    ASSERT_TRUE(first && second);
    expectValidScores(*first);
    expectValidScores(*second);
    EXPECT_NE(*first, *second);
}

// Each network's reseed and the weight draws that follow it stay together under the library's
// random lock: five passes side by side under pinned seeds train the same five networks as five
// passes in a row, in whatever order they end.
TEST(ScoreNextDraw, PassesSideBySideTrainTheSameNetworksAsInARow)
{
    const std::vector<DrawRecord> draws = generatedDrawHistory(predictor::drawsPerPass, 41);
    std::vector<DrawScores> inARow;
    {
        CPinnedLibrarySeed pin(700);
        // A pass without scores becomes a row of zeros; two such rows would be caught by the check
        // for different networks at the end.
        for (int pass = 0; pass < 5; ++pass)
            inARow.push_back(scoreNextDraw(draws).value_or(DrawScores{}));
    }
    std::vector<DrawScores> sideBySide(5);
    {
        CPinnedLibrarySeed pin(700);
        std::vector<std::thread> passes;
        // The vector has its full size before the threads start, so the references stay valid, and
        // each thread writes only its own element.
        for (DrawScores& scores : sideBySide)
            passes.emplace_back([&] { scores = scoreNextDraw(draws).value_or(DrawScores{}); });
        for (std::thread& pass : passes)
            pass.join();
        EXPECT_EQ(CPinnedLibrarySeed::ReseedCount(), 5u);
    }
    // Which thread gets which of the seeds 700 to 704 is left to chance, so the results are
    // compared as sorted lists.
    std::sort(inARow.begin(), inARow.end());
    std::sort(sideBySide.begin(), sideBySide.end());
    EXPECT_EQ(sideBySide, inARow);
    EXPECT_EQ(std::adjacent_find(inARow.begin(), inARow.end()), inARow.end()) << "five different networks";
}

TEST(ScoreNextDraw, DrawsFromIndex37OnDoNotChangeTheScores)
{
    std::vector<DrawRecord> draws = generatedDrawHistory(predictor::drawsPerPass, 31);
    std::optional<DrawScores> exact;
    {
        CPinnedLibrarySeed pin(99);
        exact = scoreNextDraw(draws);
    }
    const std::vector<DrawRecord> older = generatedDrawHistory(60, 32);
    draws.insert(draws.end(), older.begin(), older.end());
    std::optional<DrawScores> longer;
    {
        // The same seed as for the exact history, so a difference in the scores could come only
        // from the 60 added draws.
        CPinnedLibrarySeed pin(99);
        longer = scoreNextDraw(draws);
    }
    ASSERT_TRUE(exact && longer);
    EXPECT_EQ(*exact, *longer);
}

} // namespace
