// The program's own upload against the data server, and what the server refuses.
#include "TestDataServer.h"

#include "core/AppState.h"
#include "dataserver/store/UploadForm.h"
#include "server/PredictionUpload.h"
#include "server/ServerAddress.h"
#include "server/UploadDelivery.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace {

// Drives the upload path from both ends. Some tests call the program's own uploadPredictions,
// which takes its inputs partly from the globals uid and AppState.nextDraw, so those are set
// first. Others hand-write form bodies and send them with Post, which goes round that code and can
// therefore send what the program would not. Either way the outcome is judged by the HTTP status
// or by reading the server's store directly. The fixture starts a server for each test, so row
// counts begin at zero.
const std::string entry = "03,07,12,19,25,31,09|";
const std::string head = "day=20240710&uid=4242&draw=24079&exports=";

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Gives -1 when the status can't be read, so a failing store can't pass for an empty one in the
// checks against 0.
std::int64_t storedPredictions(CDrawStore& store)
{
    const std::optional<CStoreStatus> status = store.Status();
    return status ? status->predictions : -1;
}

class DataServerUpload : public CBothStores {
protected:
    // Declared ahead of fresh and server, so it is constructed before them and destroyed after
    // them.
    CPrivateStateHome stateHome; // an empty outbox of its own
    void SetUp() override
    {
        CBothStores::SetUp();
        // A skip in the base SetUp only returns from that function; without this check the server
        // would still be started.
        if (IsSkipped())
            return;
        server.Start();
        setDataServerBaseUrl(server.WideBaseUrl());
    }
    CFreshAppState fresh;

    // Returns -1 when no response came at all, which matches no HTTP status, so a dropped
    // connection fails checks for 400 as well as for 200.
    int Post(const std::string& body, const char* type = "application/x-www-form-urlencoded")
    {
        httplib::Client client("127.0.0.1", server.Port());
        const auto response = client.Post("/Post/post_exports2", body, type);
        return response ? response->status : -1;
    }

    CTestDataServer server{GetParam(), nullptr};
};
QUORVEL_BOTH_STORES(DataServerUpload);

TEST_P(DataServerUpload, ProgramUploadIsStoredAsSent)
{
    uid = -4242; // the program writes a negative uid with its sign
    AppState.nextDraw = 24079;
    const std::vector<PredictionRecord> request = {
        {20240710, 24079, 3, 7, 12, 19, 25, 31, 9},
        {20240710, 24079, 1, 2, 3, 4, 5, 6, 16},
    };
    // The store is read straight after this call without waiting, so the test relies on the upload
    // being finished when it returns.
    uploadPredictions(request, 20240710);

    const std::optional<CFeedSnapshot> feed = server.Store().ReadFeed(-4242, 0);
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->predictions, request);
}

// Joins the program's body builder to the server's parser with no request between them, so a
// disagreement over the format shows here with the parser's own reason. The record carries the top
// values 33 and 16 and a negative uid.
TEST_P(DataServerUpload, ProgramBodyParsesBackToItsValues)
{
    uid = -17;
    AppState.nextDraw = 15001;
    const std::string body = predictionUploadBody({{20141231, 15001, 1, 5, 9, 13, 17, 33, 16}}, 20141231);
    std::string problem;
    const std::optional<CUploadForm> form = parseUploadForm(body, &problem);
    ASSERT_TRUE(form) << problem;
    EXPECT_EQ(form->day, 20141231);
    EXPECT_EQ(form->uid, -17);
    EXPECT_EQ(form->draw, 15001);
    ASSERT_EQ(form->entries.size(), 1u);
    EXPECT_EQ(form->entries[0], (std::array<std::int32_t, 7>{1, 5, 9, 13, 17, 33, 16}));
}

TEST_P(DataServerUpload, MalformedBodiesAreRefusedAndStoreNothing)
{
    struct Case {
        const char* what;
        std::string body;
        const char* type = "application/x-www-form-urlencoded";
    };
    // Several rows sit just past a limit: 26 entries where 25 are accepted below, a red of 34, a
    // blue of 17, and 2147483648, one more than a signed 32-bit integer holds. 20240230 has eight
    // digits but names no day of the calendar.
    const Case cases[] = {
        {"empty body", ""},
        {"missing exports", "day=20240710&uid=4242&draw=24079"},
        {"missing day", "uid=4242&draw=24079&exports=" + entry},
        {"missing uid value", "day=20240710&uid=&draw=24079&exports=" + entry},
        {"no entries", head},
        {"26 entries", head + repeat(entry, 26)},
        {"a red of 34", head + "03,07,12,19,25,34,09|"},
        {"a red of 0", head + "00,07,12,19,25,31,09|"},
        {"repeated reds", head + "03,07,12,19,25,25,09|"},
        {"a blue of 0", head + "03,07,12,19,25,31,00|"},
        {"a blue of 17", head + "03,07,12,19,25,31,17|"},
        {"entry not closed", head + "03,07,12,19,25,31,09"},
        {"one-digit numbers", head + "3,7,12,19,25,31,9|"},
        {"six numbers", head + "03,07,12,19,25,31|"},
        {"text", "hello world"},
        {"text in a number", "day=20240710&uid=abc&draw=24079&exports=" + entry},
        {"no real date", "day=20240230&uid=4242&draw=24079&exports=" + entry},
        {"short date", "day=2024071&uid=4242&draw=24079&exports=" + entry},
        {"uid past 32 bits", "day=20240710&uid=2147483648&draw=24079&exports=" + entry},
        {"SQL in uid", "day=20240710&uid=1;DROP TABLE predictions&draw=24079&exports=" + entry},
        {"SQL quote in draw", "day=20240710&uid=1&draw=24079'--&exports=" + entry},
        {"SQL in exports", head + entry + "');DELETE FROM predictions;--|"},
        {"unknown field", head + entry + "&admin=1"},
        {"field twice", head + entry + "&uid=5"},
        {"plus as space", "day=20240710&uid=+4242&draw=24079&exports=" + entry},
        {"broken escape", "day=20240710&uid=4242&draw=24079&exports=03%2C07%2"},
        {"oversized body", head + entry + "&" + std::string(5000, 'x')},
        {"oversized for the library", head + std::string(100000, '1')},
        {"form as plain text", head + entry, "text/plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Post(c.body, c.type), 400) << c.what;
    // Checked once after the loop: a single row left by any of the refused bodies would make this
    // nonzero.
    EXPECT_EQ(storedPredictions(server.Store()), 0);
    // The server still answers and the table is still there.
    EXPECT_EQ(Post(head + entry), 200);
    EXPECT_EQ(storedPredictions(server.Store()), 1);
}

TEST_P(DataServerUpload, LenientOnlyWhereClientsDiffer)
{
    // Percent-encoded separators, the fields in another order, 25 entries, reds unsorted.
    EXPECT_EQ(Post(head + "03%2C07%2C12%2C19%2C25%2C31%2C09%7C"), 200);
    EXPECT_EQ(Post("exports=" + entry + "&draw=24080&uid=4242&day=20240710"), 200); // another draw
    // The 25 copies are identical, yet each counts as a prediction: repeats inside one upload are
    // not merged.
    EXPECT_EQ(Post(head + repeat(entry, 25)), 200);
    EXPECT_EQ(Post(head + "31,07,12,19,25,03,09|"), 200);
    // 1 + 1 + 25 + 1 = 28. The four uploads differ from one another in draw, entry count or order
    // of reds, so none is dropped as a resend.
    EXPECT_EQ(storedPredictions(server.Store()), 28);
}

// An upload sent again (its answer was lost) is stored once; one that differs in any field or
// number, or comes from another installation, is stored.
TEST_P(DataServerUpload, AnIdenticalUploadFromTheSameInstallationIsStoredOnce)
{
    const std::string first = "day=20240710&uid=4242&draw=24079&exports=" + entry;
    struct Case {
        const char* what;
        std::string body;
        // A running total, so the rows depend on their order. "One more entry" goes from 5 to 7,
        // not 6: the upload as a whole is new, so both its entries are stored, though the same
        // numbers are already there.
        std::int64_t storedAfter;
    };
    const std::vector<Case> cases = {
        {"the first upload", first, 1},
        {"the same upload again", first, 1},
        {"the same, fields in another order", "uid=4242&draw=24079&day=20240710&exports=" + entry, 1},
        {"the same, percent-encoded",
         "day=20240710&uid=4242&draw=24079&exports=03%2C07%2C12%2C19%2C25%2C31%2C09%7C", 1},
        {"another day", "day=20240711&uid=4242&draw=24079&exports=" + entry, 2},
        {"another draw", "day=20240710&uid=4242&draw=24080&exports=" + entry, 3},
        {"another installation", "day=20240710&uid=4243&draw=24079&exports=" + entry, 4},
        {"another blue", "day=20240710&uid=4242&draw=24079&exports=03,07,12,19,25,31,10|", 5},
        {"one more entry", first + entry, 7},
        {"that one again", first + entry, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Post(c.body), 200) << c.what;
        EXPECT_EQ(storedPredictions(server.Store()), c.storedAfter) << c.what;
    }
}

TEST_P(DataServerUpload, FiftyConcurrentUploadsAllLand)
{
    uid = 9000;
    AppState.nextDraw = 24080;
    std::vector<std::thread> threads;
    // All threads share one uid, so each request must differ or it would be stored only once. The
    // pair 7 + t / 16 and 1 + t % 16 is unique per thread: t = 0 gives 7 and 1, t = 16 gives 8 and
    // 1, t = 49 gives 10 and 2. The first red runs from 1 to 5 and the second stays below 12, so
    // the reds never repeat within an entry.
    for (int t = 0; t < 50; ++t)
        threads.emplace_back([t] {
            std::vector<PredictionRecord> request;
            for (int k = 0; k < 5; ++k)
                request.push_back({20240711, 24080, 1 + k, 7 + t / 16, 12, 19, 25, 31, 1 + t % 16});
            uploadPredictions(request, 20240711);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::optional<CFeedSnapshot> feed = server.Store().ReadFeed(9000, 0);
    ASSERT_TRUE(feed);
    // 50 uploads of 5 entries each; a lost or merged upload would leave the count short by 5.
    EXPECT_EQ(feed->predictions.size(), 250u);
}

} // namespace
