/*
 * Drives whole prediction requests from start to upload, with the passes, except in the last test,
 * replaced by scripted ones whose results and ends the test decides. A request calls scriptedPass,
 * which can block inside the shared script; once scores come back, a row is appended and
 * scriptedListener notes the list's new length. The request then posts its rows to a test server
 * that keeps the bodies. Script, AppState, uid and the hooks are shared by the whole process, so
 * the fixture waits for liveWorkerCount() to reach zero before changing them. A test that closes
 * the script must let its calls go before waiting for the workers.
 */
#include "predict/PredictionWorker.h"
#include "predict/PredictionRequests.h"

#include "DrawHistory.h"
#include "UploadServer.h"
#include "core/AppState.h"
#include "predict/PredictionRecords.h"
#include "server/OwnerSecret.h"
#include "server/PredictionOutbox.h"
#include "server/ServerAddress.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

std::vector<PredictionRecord> predictionsNow()
{
    // The return value is copied while the lock is still held, so the caller gets one consistent
    // state and can study it without the lock.
    std::unique_lock<std::mutex> lock = lockPredictionList();
    return AppState.predictions;
}

// Passes that score at once unless held: while held, each call waits at its start until the test
// lets that call go. A call can fail (no scores) or throw. Notes how many records the list held
// when each call began and when each listener call came.
class CScriptedPasses {
public:
    // Clears held without waking anyone, so it belongs where no pass is waiting: the callers run
    // it after the live workers have ended.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls = 0;
        recordsSeen.clear();
        recordsPosted.clear();
        held = false;
        released.clear();
        // Calls are numbered from 0, so -1 matches none of them.
        failingCall = throwingCall = -1;
    }
    // From now on every call waits at its start until Release(call) or Open().
    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    // Lets go every waiting call and those still to come, since the wait ends as soon as held is
    // false.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }
    // The number is remembered, so a call may be released even before it begins. Numbers follow
    // the order in which calls arrive, not any index the request gives its passes.
    void Release(int call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        released.insert(call);
        changed.notify_all();
    }
    void FailAt(int call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        failingCall = call;
    }
    void ThrowAt(int call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        throwingCall = call;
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
    std::vector<std::size_t> RecordsPosted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return recordsPosted;
    }

    std::optional<DrawScores> Pass()
    {
        // Read before the script's mutex is taken, so this thread never holds the list lock and
        // the script's mutex together.
        const std::size_t records = predictionsNow().size();
        std::unique_lock<std::mutex> lock(mutex);
        const int call = calls++;
        recordsSeen.push_back(records);
        changed.notify_all();
        // Waiting gives the mutex up, which lets the other passes enter and be counted while this
        // one is blocked. Each wakes on every change but goes on only for its own number or an
        // open script.
        changed.wait(lock, [&] { return !held || released.count(call) > 0; });
        // Failure and exception come after the wait, so they happen at the moment the test
        // releases the call, not when it starts.
        if (call == throwingCall)
            throw std::runtime_error("scripted");
        if (call == failingCall)
            return std::nullopt;
        return ScoresOf(call);
    }
    // Has to be called with the prediction-list lock free, because predictionsNow() takes that
    // lock itself.
    void Posted()
    {
        const std::size_t records = predictionsNow().size();
        std::lock_guard<std::mutex> lock(mutex);
        recordsPosted.push_back(records);
        changed.notify_all();
    }

    // Call n scores the reds n+1 .. n+6 highest, in descending order of number, and the blue 16-n.
    static DrawScores ScoresOf(int call)
    {
        DrawScores scores;
        scores.fill(-0.9f);
        // For call 3, i = 0 puts 0.9 at index 8, which is red 9, and i = 5 puts 0.4 at index 3,
        // which is red 4; the rest stay at -0.9. The largest red scores highest, so a record that
        // listed its reds by score would come out reversed.
        for (int i = 0; i < 6; ++i)
            scores[call + 6 - i - 1] = 0.9f - 0.1f * static_cast<float>(i);
        scores[predictor::redCount + (16 - call) - 1] = 0.5f;
        return scores;
    }
    // The record that ScoresOf(call) must lead to: call 3 gives reds 4 to 9 and blue 13. Different
    // calls give different rows, so a row in the list tells which call made it.
    static PredictionRecord RecordOf(int call, std::int32_t day, std::int32_t draw)
    {
        return {day, draw, call + 1, call + 2, call + 3, call + 4, call + 5, call + 6, 16 - call};
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::vector<std::size_t> recordsSeen;
    std::vector<std::size_t> recordsPosted;
    bool held = false;
    std::set<int> released;
    int failingCall = -1;
    int throwingCall = -1;
};

CScriptedPasses script;

// The draws are ignored; the scores depend on the call number alone, which makes each row
// predictable.
std::optional<DrawScores> scriptedPass(const std::vector<DrawRecord>&)
{
    return script.Pass();
}

void scriptedListener()
{
    script.Posted();
}

// Polls on the calling thread about once a millisecond. The condition is tried before the clock,
// so one that already holds succeeds even with a zero limit; the long default costs time only when
// a test fails.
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

// Tells only about the moment of the call. The calling thread must not hold predictionMutex
// itself, as try_lock() on a std::mutex one already owns is undefined.
bool mutexIsFree()
{
    if (!predictionMutex.try_lock())
        return false;
    predictionMutex.unlock();
    return true;
}

// Uses the current uid and AppState.nextDraw, so it must run before TearDown() resets them. Day
// and draw stand once in front; each record then adds its six reds and blue in two digits with a
// closing bar, the last one too: call 3 gives "04,05,06,07,08,09,13|".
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

// The body as the server gets it: the owner secret is added as it is sent.
std::string sentBody(std::int32_t day, const std::vector<PredictionRecord>& records)
{
    return expectedBody(day, records) + "&secret=" + ownerSecret();
}

constexpr std::int32_t nextDraw = 24101;

class PredictionWorker : public ::testing::Test {
protected:
    std::optional<CPrivateStateHome> stateHome; // an empty outbox of its own
    CUploadServer server;

    void SetUp() override
    {
        // A worker left from an earlier test could still read the state replaced below; if the
        // wait fails, SetUp() stops here and changes nothing.
        ASSERT_TRUE(eventually([] { return liveWorkerCount() == 0; }));
        stateHome.emplace(); // no worker of an earlier test reads the environment now
        resetAppState();
        AppState.draws = generatedDrawHistory(predictor::drawsPerPass, 77);
        AppState.nextDraw = nextDraw;
        uid = -12345;
        script.Reset();
        setPassScorer(scriptedPass);
        setRecordListener(scriptedListener);
        // The server is started before its address is asked for, and both come before any request
        // can be made.
        server.Start();
        setDataServerBaseUrl(server.BaseUrl());
    }

    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave passes blocked in the script or an
        // upload held by the server. Both are let go first, or the count below would not reach
        // zero; the hooks are put back only after that.
        script.Open();
        server.Release();
        EXPECT_TRUE(eventually([] { return liveWorkerCount() == 0; }));
        setPassScorer(nullptr);
        setRecordListener(nullptr);
        setPassThreadsAllowed(-1);
        resetAppState();
        uid = 0;
    }

    // Once this has succeeded, a test may read AppState without the lock, because no worker is
    // left to write it.
    void WaitForWorkersToEnd()
    {
        ASSERT_TRUE(eventually([] { return liveWorkerCount() == 0; }));
    }
};

// The five passes all start before any ends; each row is appended and posted as its pass ends,
// in the order the passes end; then one upload of exactly these five records in that order.
TEST_F(PredictionWorker, PassesOverlapAndEachRowIsAppendedAndPostedAsItsPassEnds)
{
    // Two rows from before the request let the test tell whether passes start before any new row
    // exists: each must see exactly 2.
    AppState.predictions = {CScriptedPasses::RecordOf(9, 20240101, 24100),
                            CScriptedPasses::RecordOf(8, 20240101, 24100)};
    AppState.historyEnd = 2;
    // Taken before and after the request, because midnight may pass while it runs; either day is
    // then right.
    const std::int32_t dayBefore = predictionDay();

    script.Close();
    startPredictionRequest();
    ASSERT_TRUE(eventually([] { return script.Calls() == 5; })) << "all five passes started";
    EXPECT_EQ(script.RecordsSeen(), (std::vector<std::size_t>(5, 2))) << "none had ended";
    EXPECT_FALSE(mutexIsFree());

    // Call numbers in an order unlike the starting order, so rows sorted by start would fail.
    const int endOrder[] = {3, 0, 4, 1, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        script.Release(endOrder[i]);
        // Waiting for each post before the next release fixes the order of the rows; two releases
        // at once could end either way round.
        ASSERT_TRUE(eventually([&] { return script.RecordsPosted().size() == i + 1; }));
        // Two old rows and the first new one make 3 for i = 0, and the last pass brings it to 7.
        EXPECT_EQ(script.RecordsPosted().back(), 3 + i) << "posted after its own append";
        EXPECT_EQ(predictionsNow().back()[record::predictionFirstRed], endOrder[i] + 1);
        // After the fifth pass the request may free the mutex at any moment, so its state is not
        // checked then.
        if (i < 4) {
            EXPECT_FALSE(mutexIsFree()) << "held until the last pass ends";
        }
    }
    ASSERT_TRUE(server.WaitForUploads(1));
    WaitForWorkersToEnd();
    const std::int32_t dayAfter = predictionDay();

    const std::vector<PredictionRecord> records = predictionsNow();
    ASSERT_EQ(records.size(), 7u);
    const std::int32_t day = records[2][record::predictionDay];
    EXPECT_TRUE(day == dayBefore || day == dayAfter);
    std::vector<PredictionRecord> made;
    for (int call : endOrder)
        made.push_back(CScriptedPasses::RecordOf(call, day, nextDraw));
    EXPECT_EQ(std::vector<PredictionRecord>(records.begin() + 2, records.end()), made);
    EXPECT_EQ(AppState.historyFirst, 0);
    EXPECT_EQ(AppState.historyEnd, 7);

    EXPECT_EQ(server.Bodies(), std::vector<std::string>{sentBody(day, made)});
    EXPECT_EQ(server.ContentTypes(), std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_TRUE(mutexIsFree());
}

// A pass whose thread cannot be started runs on the request's own thread: still five rows.
TEST_F(PredictionWorker, PassesWhoseThreadCannotStartRunOnTheRequestThread)
{
    // Each limit is below five, so at least one pass finds no thread of its own.
    for (int allowed : {0, 2, 4}) {
        SCOPED_TRACE(allowed);
        server.Clear();
        script.Reset();
        setPassThreadsAllowed(allowed);
        startPredictionRequest();
        ASSERT_TRUE(server.WaitForUploads(1));
        WaitForWorkersToEnd();
        EXPECT_EQ(script.Calls(), 5);
        const std::vector<PredictionRecord> records = predictionsNow();
        ASSERT_EQ(records.size(), 5u);
        // The order in which these passes end is not fixed, so the expected body follows the order
        // found in the list.
        EXPECT_EQ(server.Bodies(), std::vector<std::string>{sentBody(records[0][0], records)});
        EXPECT_TRUE(mutexIsFree());
        AppState.predictions.clear();
        // The window is emptied along with the list, or its end would point past the last row in
        // the next round.
        AppState.historyFirst = AppState.historyEnd = 0;
    }
}

TEST_F(PredictionWorker, TwoQuickStartsGiveOneRequestOfFive)
{
    // With all five passes blocked, the first request certainly still holds predictionMutex when
    // the second one starts.
    script.Close();
    startPredictionRequest();
    ASSERT_TRUE(eventually([] { return script.Calls() == 5; }));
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
    // The server takes the upload but holds back its answer, which keeps the first worker alive
    // after its predicting is over.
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
              (std::vector<std::string>{sentBody(day, first), sentBody(day, second)}));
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

    // A second request shows the release in practice: had the first kept the mutex, this one would
    // end without adding rows.
    startPredictionRequest();
    WaitForWorkersToEnd();
    EXPECT_EQ(predictionsNow().size(), 10u);
}

TEST_F(PredictionWorker, FewerThan37DrawsGiveNoRecordAndNoUpload)
{
    for (std::size_t count : {0u, 1u, 36u}) {
        SCOPED_TRACE(count);
        AppState.draws = generatedDrawHistory(count, 5);
        // Asks for the spare capacity to be dropped, so that a read past the last draw leaves the
        // allocation and the address sanitizer can catch it.
        AppState.draws.shrink_to_fit();
        startPredictionRequest();
        WaitForWorkersToEnd();
        EXPECT_TRUE(predictionsNow().empty());
        EXPECT_EQ(script.Calls(), 0);
        EXPECT_TRUE(mutexIsFree());
    }
    EXPECT_TRUE(server.Bodies().empty());
}

// The passes that ended before the failing one keep their rows and are uploaded; those that end
// after it add none, and the mutex waits for them.
TEST_F(PredictionWorker, APassWithoutScoresEndsTheSeriesAndUploadsWhatWasMade)
{
    script.Close();
    script.FailAt(2);
    startPredictionRequest();
    ASSERT_TRUE(eventually([] { return script.Calls() == 5; }));
    script.Release(4);
    ASSERT_TRUE(eventually([] { return predictionsNow().size() == 1; }));
    script.Release(0);
    ASSERT_TRUE(eventually([] { return predictionsNow().size() == 2; }));
    script.Release(2);
    // A pass without scores adds no row and posts nothing, so there is no event to wait for, only
    // a pause.
    std::this_thread::sleep_for(500ms); // the failing pass ends well before the next is let go
    script.Release(1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(predictionsNow().size(), 2u) << "no row after the failing pass";
    EXPECT_FALSE(mutexIsFree()) << "pass 3 still runs";
    script.Release(3);
    ASSERT_TRUE(server.WaitForUploads(1));
    WaitForWorkersToEnd();
    const std::vector<PredictionRecord> records = predictionsNow();
    ASSERT_EQ(records.size(), 2u);
    const std::int32_t day = records[0][0];
    // The rows stand in the order the passes ended: call 4 with reds 5 to 10 and blue 12, then
    // call 0 with reds 1 to 6 and blue 16.
    EXPECT_EQ(records, (std::vector<PredictionRecord>{CScriptedPasses::RecordOf(4, day, nextDraw),
                                                      CScriptedPasses::RecordOf(0, day, nextDraw)}));
    EXPECT_EQ(server.Bodies(), std::vector<std::string>{sentBody(day, records)});
    EXPECT_TRUE(mutexIsFree());
}

// An exception in a pass drops the request's upload, as one on the request's own thread does;
// the rows made before it stay, and no pass is left running.
TEST_F(PredictionWorker, AnExceptionInAPassDropsTheUpload)
{
    script.Close();
    script.ThrowAt(1);
    startPredictionRequest();
    ASSERT_TRUE(eventually([] { return script.Calls() == 5; }));
    script.Release(0);
    ASSERT_TRUE(eventually([] { return predictionsNow().size() == 1; }));
    script.Release(1);
    std::this_thread::sleep_for(500ms); // the throwing pass ends well before the others are let go
    script.Open();
    WaitForWorkersToEnd();
    EXPECT_EQ(predictionsNow().size(), 1u);
    EXPECT_TRUE(mutexIsFree());
    // Gives an upload that should not happen time to arrive before the bodies are checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(server.Bodies().empty());
    const std::vector<COutboxUpload> waiting = outboxUploads();
    ASSERT_EQ(waiting.size(), 1u) << "the row made waits in the outbox";
    // The outbox keeps the body without the owner secret, hence expectedBody() and not sentBody().
    EXPECT_EQ(waiting[0].body, expectedBody(predictionsNow()[0][record::predictionDay], predictionsNow()));
}

TEST_F(PredictionWorker, EndsAtOnceWhileAnotherRequestPredicts)
{
    std::lock_guard<std::mutex> busy(predictionMutex);
    int result = -1;
    // Runs on another thread because this one owns the mutex. The join comes before result is
    // read, and the initial -1 shows that the 0 was really returned.
    std::thread([&] { result = predictionWorker(); }).join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(script.Calls(), 0);
    EXPECT_TRUE(predictionsNow().empty());
    EXPECT_TRUE(server.Bodies().empty());
}

// Five real passes side by side while another thread reads the list and the window the way a
// paint does (this is the test ThreadSanitizer runs over the shared state): every read sees a
// list and a window that agree.
TEST_F(PredictionWorker, RealPassesSideBySideBesideAReader)
{
    // Only the scorer is put back; the scripted listener stays and still notes the length of the
    // list at each post.
    setPassScorer(nullptr);
    AppState.draws = newestDraws(QUORVEL_SHARED_DATA_DIR, 40);

    std::atomic<bool> reading{true};
    // Plain integers are enough: only the reader changes them, and they are read here after its
    // join.
    int reads = 0, disagreements = 0;
    std::thread reader([&] {
        while (reading.load()) {
            {
                std::unique_lock<std::mutex> lock = lockPredictionList();
                const auto n = static_cast<std::int32_t>(AppState.predictions.size());
                // The list starts empty and gains at most five rows, fewer than the window's ten,
                // so the window must cover the whole list at every read.
                disagreements += AppState.historyEnd != n || AppState.historyFirst != 0;
                ++reads;
            }
            std::this_thread::sleep_for(100us);
        }
    });
    startPredictionRequest();
    // The result is kept and asserted after the join, since returning from the test with the
    // reader still joinable would terminate the process.
    const bool uploaded = server.WaitForUploads(1, 120s);
    reading.store(false);
    reader.join();
    ASSERT_TRUE(uploaded);
    WaitForWorkersToEnd();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(disagreements, 0);
    EXPECT_EQ(script.RecordsPosted(), (std::vector<std::size_t>{1, 2, 3, 4, 5}));

    const std::vector<PredictionRecord> records = predictionsNow();
    ASSERT_EQ(records.size(), 5u);
    for (const PredictionRecord& r : records) {
        EXPECT_EQ(r[record::predictionDay], records[0][record::predictionDay]);
        EXPECT_EQ(r[record::predictionDraw], nextDraw);
        const auto reds = r.begin() + record::predictionFirstRed;
        EXPECT_TRUE(std::is_sorted(reds, reds + 6));
        // The reds were just checked to be sorted, so equal ones would be neighbours.
        EXPECT_EQ(std::adjacent_find(reds, reds + 6), reds + 6) << "six different reds";
        EXPECT_GE(reds[0], 1);
        EXPECT_LE(reds[5], 33);
        EXPECT_GE(r[record::predictionBlue], 1);
        EXPECT_LE(r[record::predictionBlue], 16);
    }
    EXPECT_EQ(server.Bodies(), std::vector<std::string>{sentBody(records[0][0], records)});
}

} // namespace
