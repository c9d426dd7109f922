#include "predict/PredictionWorker.h"
#include "predict/PredictionRequests.h"

#include "DrawHistory.h"
#include "UploadServer.h"
#include "core/AppState.h"
#include "predict/PredictionRecords.h"
#include "server/ServerAddress.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace std::chrono_literals;

// Passes that score instantly, can be held at their start, can fail, and note how many records
// the list held when each began.
class CScriptedPasses {
public:
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls = 0;
        recordsSeen.clear();
        open = true;
        failingCall = -1;
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void FailAt(int call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        failingCall = call;
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::vector<std::size_t> RecordsSeen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return recordsSeen;
    }

    std::optional<DrawScores> Pass()
    {
        std::size_t records;
        {
            std::unique_lock<std::mutex> list = lockPredictionList();
            records = AppState.predictions.size();
        }
        std::unique_lock<std::mutex> lock(mutex);
        const int call = calls++;
        recordsSeen.push_back(records);
        changed.wait(lock, [this] { return open; });
        if (call == failingCall)
            return std::nullopt;
        return ScoresOf(call);
    }

    // Call n scores the reds n+1 .. n+6 highest, in descending order of number, and the blue 16-n.
    static DrawScores ScoresOf(int call)
    {
        DrawScores scores;
        scores.fill(-0.9f);
        for (int i = 0; i < 6; ++i)
            scores[call + 6 - i - 1] = 0.9f - 0.1f * static_cast<float>(i);
        scores[predictor::redCount + (16 - call) - 1] = 0.5f;
        return scores;
    }
    static PredictionRecord RecordOf(int call, std::int32_t day, std::int32_t draw)
    {
        return {day, draw, call + 1, call + 2, call + 3, call + 4, call + 5, call + 6, 16 - call};
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::vector<std::size_t> recordsSeen;
    bool open = true;
    int failingCall = -1;
};

CScriptedPasses script;

std::optional<DrawScores> scriptedPass(const std::vector<DrawRecord>&)
{
    return script.Pass();
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::vector<PredictionRecord> predictionsNow()
{
    std::unique_lock<std::mutex> lock = lockPredictionList();
    return AppState.predictions;
}

bool mutexIsFree()
{
    if (!predictionMutex.try_lock())
        return false;
    predictionMutex.unlock();
    return true;
}

std::string expectedBody(std::int32_t day, const std::vector<PredictionRecord>& records)
{
    char text[64];
    std::snprintf(text, sizeof text, "day=%d&uid=%d&draw=%d&exports=", day, uid, AppState.nextDraw);
    std::string body = text;
    for (const PredictionRecord& r : records) {
        std::snprintf(text, sizeof text, "%02d,%02d,%02d,%02d,%02d,%02d,%02d|", r[2], r[3], r[4], r[5], r[6],
                      r[7], r[8]);
        body += text;
    }
    return body;
}

constexpr std::int32_t nextDraw = 24101;

class PredictionWorker : public ::testing::Test {
protected:
    std::optional<CPrivateStateHome> stateHome; // an empty outbox of its own
    CUploadServer server;

    void SetUp() override
    {
        ASSERT_TRUE(eventually([] { return liveWorkerCount() == 0; }));
        stateHome.emplace(); // no worker of an earlier test reads the environment now
        AppState = CAppState{};
        AppState.draws = generatedDrawHistory(predictor::drawsPerPass, 77);
        AppState.nextDraw = nextDraw;
        uid = -12345;
        script.Reset();
        setPassScorer(scriptedPass);
        server.Start();
        setDataServerBaseUrl(server.BaseUrl());
    }

    void TearDown() override
    {
        script.Open();
        server.Release();
        EXPECT_TRUE(eventually([] { return liveWorkerCount() == 0; }));
        setPassScorer(nullptr);
        AppState = CAppState{};
        uid = 0;
    }

    void WaitForWorkersToEnd()
    {
        ASSERT_TRUE(eventually([] { return liveWorkerCount() == 0; }));
    }
};

TEST_F(PredictionWorker, FiveRecordsAppendedOneByOneThenOneUpload)
{
    AppState.predictions = {CScriptedPasses::RecordOf(9, 20240101, 24100),
                            CScriptedPasses::RecordOf(8, 20240101, 24100)};
    AppState.historyEnd = 2;
    const std::int32_t dayBefore = predictionDay();

    startPredictionRequest();
    ASSERT_TRUE(server.WaitForUploads(1));
    WaitForWorkersToEnd();
    const std::int32_t dayAfter = predictionDay();

    const std::vector<PredictionRecord> records = predictionsNow();
    ASSERT_EQ(records.size(), 7u);
    const std::int32_t day = records[2][record::predictionDay];
    EXPECT_TRUE(day == dayBefore || day == dayAfter);
    std::vector<PredictionRecord> made;
    for (int call = 0; call < 5; ++call)
        made.push_back(CScriptedPasses::RecordOf(call, day, nextDraw));
    EXPECT_EQ(std::vector<PredictionRecord>(records.begin() + 2, records.end()), made);
    EXPECT_EQ(script.RecordsSeen(), (std::vector<std::size_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(AppState.historyFirst, 0);
    EXPECT_EQ(AppState.historyEnd, 7);

    EXPECT_EQ(server.Bodies(), std::vector<std::string>{expectedBody(day, made)});
    EXPECT_EQ(server.ContentTypes(), std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_TRUE(mutexIsFree());
}

TEST_F(PredictionWorker, TwoQuickStartsGiveOneRequestOfFive)
{
    script.Close();
    startPredictionRequest();
    ASSERT_TRUE(eventually([] { return script.Calls() == 1; }));
    startPredictionRequest();
    ASSERT_TRUE(eventually([] { return liveWorkerCount() == 1; })) << "the second start ends at once";
    script.Open();

    ASSERT_TRUE(server.WaitForUploads(1));
    WaitForWorkersToEnd();
    EXPECT_EQ(predictionsNow().size(), 5u);
    EXPECT_EQ(script.Calls(), 5);
    EXPECT_EQ(server.Bodies().size(), 1u);
}

TEST_F(PredictionWorker, AStartDuringASlowUploadPredictsAtOnce)
{
    server.Hold();
    startPredictionRequest();
    ASSERT_TRUE(server.WaitForUploads(1));
    EXPECT_TRUE(mutexIsFree()) << "released before the upload";

    startPredictionRequest();
    ASSERT_TRUE(eventually([] { return predictionsNow().size() == 10; }));
    EXPECT_EQ(liveWorkerCount(), 2) << "the first request is still uploading";
    server.Release();

    ASSERT_TRUE(server.WaitForUploads(2));
    WaitForWorkersToEnd();
    const std::vector<PredictionRecord> records = predictionsNow();
    const std::int32_t day = records[0][record::predictionDay];
    const std::vector<PredictionRecord> first(records.begin(), records.begin() + 5);
    const std::vector<PredictionRecord> second(records.begin() + 5, records.end());
    EXPECT_EQ(server.Bodies(),
              (std::vector<std::string>{expectedBody(day, first), expectedBody(day, second)}));
    EXPECT_EQ(AppState.historyFirst, 0);
    EXPECT_EQ(AppState.historyEnd, 10);
}

TEST_F(PredictionWorker, AFailingUploadLeavesTheMutexFree)
{
    server.Stop();
    startPredictionRequest();
    WaitForWorkersToEnd();
    EXPECT_TRUE(mutexIsFree());
    EXPECT_EQ(predictionsNow().size(), 5u) << "the records stay in the list";

    startPredictionRequest();
    WaitForWorkersToEnd();
    EXPECT_EQ(predictionsNow().size(), 10u);
}

TEST_F(PredictionWorker, FewerThan37DrawsGiveNoRecordAndNoUpload)
{
    for (std::size_t count : {0u, 1u, 36u}) {
        SCOPED_TRACE(count);
        AppState.draws = generatedDrawHistory(count, 5);
        AppState.draws.shrink_to_fit();
        startPredictionRequest();
        WaitForWorkersToEnd();
        EXPECT_TRUE(predictionsNow().empty());
        EXPECT_EQ(script.Calls(), 0);
        EXPECT_TRUE(mutexIsFree());
    }
    EXPECT_TRUE(server.Bodies().empty());
}

TEST_F(PredictionWorker, APassWithoutScoresEndsTheSeriesAndUploadsWhatWasMade)
{
    script.FailAt(2);
    startPredictionRequest();
    ASSERT_TRUE(server.WaitForUploads(1));
    WaitForWorkersToEnd();
    const std::vector<PredictionRecord> records = predictionsNow();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(script.Calls(), 3);
    EXPECT_EQ(server.Bodies(), std::vector<std::string>{expectedBody(records[0][0], records)});
    EXPECT_TRUE(mutexIsFree());
}

TEST_F(PredictionWorker, EndsAtOnceWhileAnotherRequestPredicts)
{
    std::lock_guard<std::mutex> busy(predictionMutex);
    int result = -1;
    std::thread([&] { result = predictionWorker(); }).join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(script.Calls(), 0);
    EXPECT_TRUE(predictionsNow().empty());
    EXPECT_TRUE(server.Bodies().empty());
}

TEST_F(PredictionWorker, RealPassesOnTheNewestDraws)
{
    setPassScorer(nullptr);
    AppState.draws = newestDraws(QUORVEL_SHARED_DATA_DIR, 40);

    startPredictionRequest();
    ASSERT_TRUE(server.WaitForUploads(1, 120s));
    WaitForWorkersToEnd();

    const std::vector<PredictionRecord> records = predictionsNow();
    ASSERT_EQ(records.size(), 5u);
    for (const PredictionRecord& r : records) {
        EXPECT_EQ(r[record::predictionDay], records[0][record::predictionDay]);
        EXPECT_EQ(r[record::predictionDraw], nextDraw);
        const auto reds = r.begin() + record::predictionFirstRed;
        EXPECT_TRUE(std::is_sorted(reds, reds + 6));
        EXPECT_EQ(std::adjacent_find(reds, reds + 6), reds + 6) << "six different reds";
        EXPECT_GE(reds[0], 1);
        EXPECT_LE(reds[5], 33);
        EXPECT_GE(r[record::predictionBlue], 1);
        EXPECT_LE(r[record::predictionBlue], 16);
    }
    EXPECT_EQ(server.Bodies(), std::vector<std::string>{expectedBody(records[0][0], records)});
}

} // namespace
