// Predictions whose upload waits in the outbox stay in the prediction history until the server
// has them, and are listed once.
#include "core/AppState.h"
#include "predict/UnsentPredictions.h"
#include "server/PredictionOutbox.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

namespace {

const PredictionRecord older{20260818, 26096, 1, 2, 3, 4, 5, 6, 7};
const PredictionRecord first{20260821, 26097, 3, 7, 12, 19, 25, 31, 9};
const PredictionRecord second{20260821, 26097, 1, 2, 3, 4, 5, 6, 16};
const std::string body = "day=20260821&uid=5&draw=26097&exports=03,07,12,19,25,31,09|01,02,03,04,05,06,16|";

TEST(UnsentPredictions, WaitingOnesAreListedOnceUntilTheServerHasThem)
{
    const CFreshAppState fresh;
    const CPrivateStateHome stateHome;
    ASSERT_TRUE(keepInOutbox(body));
    // The server has the first (its answer was lost): the feed lists it, the outbox still holds it.
    AppState.predictions = {older, first};
    AppState.historyEnd = 2;
    listUnsentPredictions();
    EXPECT_EQ(AppState.predictions, (std::vector<PredictionRecord>{older, first, second}));
    EXPECT_EQ(AppState.historyFirst, 0);
    EXPECT_EQ(AppState.historyEnd, 3);
    EXPECT_EQ(AppState.unsentPredictions, (std::vector<PredictionRecord>{first, second}));

    // Delivered: no longer marked, still listed once.
    for (const COutboxUpload& upload : outboxUploads())
        removeFromOutbox(upload);
    refreshUnsentPredictions();
    EXPECT_TRUE(AppState.unsentPredictions.empty());
    EXPECT_EQ(AppState.predictions.size(), 3u);

    // The next start: the feed has both, the outbox nothing.
    AppState.predictions = {older, first, second};
    listUnsentPredictions();
    EXPECT_EQ(AppState.predictions.size(), 3u);
}

// One read gives both answers: the records waiting, and whether any upload waits.
TEST(UnsentPredictions, OneReadGivesTheRecordsAndWhetherUploadsWait)
{
    const CFreshAppState fresh;
    const CPrivateStateHome stateHome;
    EXPECT_FALSE(readOutbox().uploadsWait);
    ASSERT_TRUE(keepInOutbox(body));
    const COutboxReading reading = readOutbox();
    EXPECT_TRUE(reading.uploadsWait);
    EXPECT_EQ(reading.records, (std::vector<PredictionRecord>{first, second}));
    refreshUnsentPredictions();
    EXPECT_TRUE(AppState.uploadsWait);
    EXPECT_EQ(AppState.unsentPredictions, reading.records);
}

// Started without the server: nothing from the feed, the waiting ones all the same.
TEST(UnsentPredictions, WithoutAFeedTheWaitingOnesAreTheList)
{
    const CFreshAppState fresh;
    const CPrivateStateHome stateHome;
    ASSERT_TRUE(keepInOutbox(body));
    listUnsentPredictions();
    EXPECT_EQ(AppState.predictions, (std::vector<PredictionRecord>{first, second}));
    EXPECT_EQ(AppState.historyEnd, 2);
}

} // namespace
