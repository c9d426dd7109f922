/*
 * Checks how a list of predictions becomes a form body, how records are read back from such a
 * body, and what the caller learns after posting it. The fixture sets the globals that the body is
 * built from, uid and AppState.nextDraw, and afterwards resets uid and the data server's base URL.
 * The body tests compare plain text without a server. The upload tests first point the base URL at
 * a local HTTP server or a refusing port and only then call uploadPredictions, because the base
 * URL decides where the post goes.
 */
#include "server/PredictionUpload.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "server/OwnerSecret.h"
#include "server/ServerAddress.h"
#include "server/UploadDelivery.h"
#include "tests/server/TestHttpServer.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/PrivateStateHome.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace {

// Day and draw are the same in every record made here; a test that needs another draw overwrites
// that field afterwards.
PredictionRecord prediction(std::int32_t r1, std::int32_t r2, std::int32_t r3, std::int32_t r4,
                            std::int32_t r5, std::int32_t r6, std::int32_t blue)
{
    return PredictionRecord{20140223, 14022, r1, r2, r3, r4, r5, r6, blue};
}

class PredictionUploadTest : public ::testing::Test {
protected:
    CFreshAppState fresh;
    CPrivateStateHome stateHome; // an empty outbox of its own
    void SetUp() override
    {
        AppState.nextDraw = 14022;
        uid = 12345;
    }
    void TearDown() override
    {
        // Both are globals that outlive the test: left alone, a later test would see this uid or
        // post to a port whose server is gone.
        uid = 0;
        setDataServerBaseUrl(settings::dataServerBaseUrl);
    }

    // One-digit and two-digit numbers are mixed so that the zero padding shows: 3 must come out as
    // 03, while 31 stays as it is.
    const std::vector<PredictionRecord> fiveRecords{
        prediction(3, 7, 12, 19, 25, 31, 9), prediction(1, 2, 3, 4, 5, 6, 16),
        prediction(10, 11, 20, 21, 30, 33, 1), prediction(5, 9, 13, 17, 22, 28, 12),
        prediction(2, 4, 8, 16, 24, 32, 7)};
};

TEST_F(PredictionUploadTest, TheBodyHoldsTheHeadAndOneEntryPerRecordInOrder)
{
    EXPECT_EQ(predictionUploadBody(fiveRecords, 20140223),
              "day=20140223&uid=12345&draw=14022&exports="
              "03,07,12,19,25,31,09|01,02,03,04,05,06,16|10,11,20,21,30,33,01|"
              "05,09,13,17,22,28,12|02,04,08,16,24,32,07|");
}

// The outbox keeps bodies; the prediction history reads its records back from them.
TEST_F(PredictionUploadTest, ABodyGivesBackItsRecords)
{
    // An entry holds only the seven numbers, so equality also needs the day and the draw to be
    // taken from the head and put into each record.
    EXPECT_EQ(predictionsOfUploadBody(predictionUploadBody(fiveRecords, 20140223)), fiveRecords);
    const std::string one = "day=20140223&uid=-5&draw=14022&exports=03,07,12,19,25,31,09|";
    // The second value is the number of records expected back. A malformed last entry is dropped
    // whole and the good one before it kept, while a head with uid before day gives no records,
    // although its entry is well formed.
    const std::pair<std::string, std::size_t> cases[] = {
        {one, 1},
        {one + "01,02,03,04,05,06,16", 1}, // the second cut short before its bar
        {one + "01,02,03,04,05|", 1},      // not seven numbers
        {one + "01,02,03,04,05,06,16,7|", 1},
        {"day=20140223&uid=1&draw=14022&exports=", 0},
        {"uid=1&day=20140223&draw=14022&exports=03,07,12,19,25,31,09|", 0},
        {"", 0},
    };
    for (const auto& [body, count] : cases)
        EXPECT_EQ(predictionsOfUploadBody(body).size(), count) << body;
    EXPECT_EQ(predictionsOfUploadBody(one).front(), prediction(3, 7, 12, 19, 25, 31, 9));
}

TEST_F(PredictionUploadTest, ANegativeUidKeepsItsSign)
{
    uid = -20071;
    EXPECT_EQ(predictionUploadBody({prediction(3, 7, 12, 19, 25, 31, 9)}, 20140301),
              "day=20140301&uid=-20071&draw=14022&exports=03,07,12,19,25,31,09|");
}

TEST_F(PredictionUploadTest, AnEmptyRequestHasOnlyTheHead)
{
    // With no record to take a draw from, the expected 14022 matches what SetUp put in
    // AppState.nextDraw.
    EXPECT_EQ(predictionUploadBody({}, 20140223), "day=20140223&uid=12345&draw=14022&exports=");
}

TEST_F(PredictionUploadTest, TheDrawIsTheOneTheRecordsWereMadeFor)
{
    AppState.nextDraw = 14023; // the clock passed a draw time after the request was made
    EXPECT_EQ(predictionUploadBody({prediction(3, 7, 12, 19, 25, 31, 9)}, 20140223),
              "day=20140223&uid=12345&draw=14022&exports=03,07,12,19,25,31,09|");
}

TEST_F(PredictionUploadTest, ALongListIsNeitherCutNorOverflowed)
{
    // INT32_MIN has the longest text of any 32-bit number, 11 characters with its sign.
    uid = INT32_MIN;
    std::vector<PredictionRecord> many(40, prediction(3, 7, 12, 19, 25, 31, 9));
    many.push_back(prediction(-2147483647, 0, 0, 0, 0, 0, 123)); // wider than two digits
    for (PredictionRecord& r : many)
        r[record::predictionDraw] = INT32_MIN;
    const std::string head = "day=-1&uid=-2147483648&draw=-2147483648&exports=";
    const std::string body = predictionUploadBody(many, -1);

    // A usual entry is seven two-digit numbers, six commas and a bar: 14 + 6 + 1 = 21 characters.
    // Two digits are a minimum width, so the last entry keeps its wide numbers whole and takes 31.
    ASSERT_EQ(body.size(), head.size() + 40 * 21 + std::string("-2147483647,00,00,00,00,00,123|").size());
    EXPECT_EQ(body.substr(0, head.size()), head);
    EXPECT_EQ(body.substr(body.size() - 31), "-2147483647,00,00,00,00,00,123|");
}

TEST_F(PredictionUploadTest, TheUploadPostsTheFormToTheServer)
{
    CTestHttpServer http;
    httplib::Request seen;
    int posts = 0;
    http.server.Post("/Post/post_exports2", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req;
        ++posts;
        res.status = 500;
    });
    http.Start();
    const std::wstring base = http.WideUrl();
    setDataServerBaseUrl(base);

    EXPECT_FALSE(uploadPredictions(fiveRecords, 20140223)); // a 500 is no taken upload

    // One post only: the failed answer is not followed by a second try within the call.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(seen.path, "/Post/post_exports2");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    // The secret is added when the form is sent; predictionUploadBody does not put it into its
    // text.
    EXPECT_EQ(seen.body, predictionUploadBody(fiveRecords, 20140223) + "&secret=" + ownerSecret());
    EXPECT_TRUE(seen.body.starts_with("day=20140223&uid=12345&draw=14022&exports=03,07,12,19,25,31,09|"));
}

// What the caller learns: taken only on a 2xx answer.
TEST_F(PredictionUploadTest, TheResultSaysWhetherTheServerTookTheUpload)
{
    struct Case {
        int status;
        bool taken;
    };
    for (const Case c :
         {Case{200, true}, Case{204, true}, Case{400, false}, Case{404, false}, Case{500, false}}) {
        // Each status gets a server of its own, so the base URL must be set again in every round.
        CTestHttpServer http;
        http.server.Post("/Post/post_exports2",
                         [&](const httplib::Request&, httplib::Response& res) { res.status = c.status; });
        http.Start();
        setDataServerBaseUrl(http.WideUrl());
        EXPECT_EQ(uploadPredictions(fiveRecords, 20140223), c.taken) << c.status;
    }
}

TEST_F(PredictionUploadTest, NoServerMeansNotTaken)
{
    CRefusingPort nobody;
    setDataServerBaseUrl(nobody.Url(L""));
    EXPECT_FALSE(uploadPredictions(fiveRecords, 20140223));
}

TEST_F(PredictionUploadTest, TwoUploadsMayRunAtOnce)
{
    CTestHttpServer http;
    std::mutex seenMutex;
    // Either upload may arrive first, so the bodies are compared without regard to order.
    std::multiset<std::string> seen;
    http.server.Post("/Post/post_exports2", [&](const httplib::Request& req, httplib::Response&) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.insert(req.body);
    });
    http.Start();
    setDataServerBaseUrl(http.WideUrl());

    const std::vector<PredictionRecord> first{fiveRecords[0]};
    const std::vector<PredictionRecord> second{fiveRecords[1], fiveRecords[2]};
    std::thread a([&] { uploadPredictions(first, 20140223); });
    std::thread b([&] { uploadPredictions(second, 20140224); });
    a.join();
    b.join();

    const std::string secret = "&secret=" + ownerSecret();
    EXPECT_EQ(seen, (std::multiset<std::string>{predictionUploadBody(first, 20140223) + secret,
                                                predictionUploadBody(second, 20140224) + secret}));
}

} // namespace
