// A uid belongs to the installation whose secret came with it first: another secret, or none,
// uploads nothing under it and sees none of its predictions; a stranger's flood under the uid
// neither locks its owner out nor pushes the owner's predictions out of the owner's feed.
#include "TestDataServer.h"

#include "dataserver/StoreCommands.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <sstream>

namespace {

// Checks over HTTP who may upload under a uid and see its predictions, on one server per test with
// either store. The tests post forms with the owner's secret, another one or none, then compare
// the status codes with what the store holds and what the feed shows. Steps within a test build on
// each other, since the first accepted secret changes the answer to later requests. The server
// allows ten uploads per uid per minute, so totals under one uid have to be kept in mind when
// adding steps.
const std::string owner(64, 'a');
const std::string stranger(64, 'b');

// The draw is fixed, so tests vary the day or the blue number to get distinct predictions. An
// empty secret leaves the field out.
std::string form(int uid, int day, const std::string& secret, int blue = 9)
{
    char numbers[32];
    // The blue number is padded to two digits: 2 ends the list as "31,02|".
    std::snprintf(numbers, sizeof numbers, "03,07,12,19,25,31,%02d|", blue);
    return "day=" + std::to_string(day) + "&uid=" + std::to_string(uid) + "&draw=24079&exports=" + numbers +
           (secret.empty() ? "" : "&secret=" + secret);
}

class UidOwner : public CBothStores {
protected:
    void SetUp() override
    {
        CBothStores::SetUp();
        if (IsSkipped())
            return;
        // The sink is set before the serving thread starts, so no request can be logged past it.
        server.CaptureLog();
        server.Start();
    }

    int Post(const std::string& body)
    {
        httplib::Client client("127.0.0.1", server.Port());
        const auto response = client.Post("/Post/post_exports2", body, "application/x-www-form-urlencoded");
        return response ? response->status : -1;
    }

    // How many predictions the feed for `uid` asked with `secret` carries.
    int FedPredictions(int uid, const std::string& secret)
    {
        httplib::Client client("127.0.0.1", server.Port());
        const std::string path = "/index.php/Index/list_data14/uid/" + std::to_string(uid) +
                                 (secret.empty() ? "" : "?secret=" + secret);
        const auto response = client.Get(path);
        // -1 keeps a failed request apart from a feed that was served but shows no predictions,
        // which gives 0.
        if (!response || response->status != 200)
            return -1;
        int count = 0;
        for (std::size_t at = 0; (at = response->body.find("<predict_day>", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }

    // Reads the store directly, past the check of the secret, so it also counts predictions that a
    // feed would hide.
    std::int64_t Stored(int uid) { return static_cast<std::int64_t>(server.Store().ReadFeed(uid, 0)->predictions.size()); }

    // The shared test options switch the per-uid limit off; it is turned on again here because the
    // flood test needs it. The lambda is called at once, as the initializer takes a single
    // expression.
    CTestDataServer server{GetParam(), nullptr, nullptr, [] {
                               CDataServiceOptions options = testServiceOptions();
                               options.uploadsPerUidPerMinute = 10;
                               return options;
                           }()};
};
QUORVEL_BOTH_STORES(UidOwner);

TEST_P(UidOwner, TheFirstSecretBindsTheUidAndOthersAreRefused)
{
    struct Case {
        const char* what;
        int uid;
        std::string secret;
        int status;
    };
    // The order is part of the test: uid 11 must take an upload without a secret before the second
    // case binds it, and the refusals after that depend on the binding.
    const Case cases[] = {
        {"an older program, the uid bound to nothing", 11, "", 200},
        {"the first secret for the uid binds it", 11, owner, 200},
        {"the owner again", 11, owner, 200},
        {"the owner, its secret in capitals", 11, std::string(64, 'A'), 200},
        {"another secret", 11, stranger, 403},
        {"no secret for a bound uid", 11, "", 403},
        {"a secret that is no secret", 11, "xyz", 400},
        {"another uid is another's", 12, stranger, 200},
    };
    int day = 20240701;
    std::int64_t stored = 0;
    for (const Case& c : cases) {
        // Each case has its own day, so an accepted upload is never a repeat and adds exactly one.
        // Four of those for uid 11 are accepted, which makes the expected count 4.
        EXPECT_EQ(Post(form(c.uid, ++day, c.secret)), c.status) << c.what;
        if (c.uid == 11 && c.status == 200)
            ++stored;
    }
    EXPECT_EQ(Stored(11), stored) << "a refused upload stores nothing";
    // Stopping joins the serving thread, so the log copied next is complete.
    server.Stop();
    const std::vector<std::string> log = server.Log();
    const auto refusal = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.find("an upload for uid 11 from 127.0.0.1 refused: not the secret") != std::string::npos;
    });
    EXPECT_NE(refusal, log.end());
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(stranger), std::string::npos) << "the secret is never logged: " << line;
        EXPECT_EQ(line.find(owner), std::string::npos) << "the secret is never logged: " << line;
    }
}

TEST_P(UidOwner, AStrangersFloodNeitherLocksTheOwnerOutNorEmptiesItsFeed)
{
    ASSERT_EQ(Post(form(21, 20240701, owner, 1)), 200);
    int refused = 0, limited = 0, ownerTaken = 1;
    for (int i = 0; i < 200; ++i) {
        // Even rounds send no secret and odd ones the wrong secret, so both kinds of stranger take
        // part in the flood.
        const int status = Post(form(21, 20240702 + i % 20, i % 2 ? stranger : "", 1 + i % 16));
        // Once the limit is reached a stranger may get 429 instead of 403. Either is a refusal, so
        // only their sum is fixed.
        refused += status == 403;
        limited += status == 429;
        // True at i = 0, 25, ... 175: eight uploads, nine with the one before the loop. That stays
        // below the owner's ten per minute, while a limit shared with the strangers would be used
        // up early in the flood.
        if (i % 25 == 0)
            ownerTaken += Post(form(21, 20240720 + i / 25, owner, 2)) == 200;
    }
    EXPECT_EQ(refused + limited, 200) << "nothing of the stranger's is taken";
    EXPECT_EQ(ownerTaken, 9) << "the owner's uploads all went through during the flood";
    EXPECT_EQ(Stored(21), 9);
    EXPECT_EQ(FedPredictions(21, owner), 9);
    EXPECT_EQ(FedPredictions(21, stranger), 0) << "another secret sees none of them";
    EXPECT_EQ(FedPredictions(21, ""), 0) << "no secret sees none of them";
    // Nothing was uploaded for uid 22; any count from 0 up means the feed was answered with status
    // 200.
    EXPECT_GT(FedPredictions(22, ""), -1) << "the feed itself is served to all";
}

TEST_P(UidOwner, AnOperatorUnbindsAUidForAnOwnerWhoLostTheSecret)
{
    ASSERT_EQ(Post(form(31, 20240701, owner)), 200);
    ASSERT_EQ(Post(form(31, 20240702, stranger)), 403); // the owner's new installation
    std::ostringstream out, err;
    // The command works on the store of the running server, and the upload below must find the uid
    // free without a restart.
    EXPECT_EQ(runStoreCommand(server.Store(), "unbind-uid", {"31"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("uid 31 unbound"), std::string::npos) << out.str();
    EXPECT_EQ(Post(form(31, 20240703, stranger)), 200) << "the next secret binds it";
    EXPECT_EQ(Post(form(31, 20240704, owner)), 403);
    // Stored are the first owner's upload of 20240701 and the new one of 20240703; the two refused
    // uploads left nothing.
    EXPECT_EQ(FedPredictions(31, stranger), 2) << "the predictions stored before are the new owner's";
    std::ostringstream again, againErr;
    // A uid that was never bound is reported but is no error, so the result is 0; an argument that
    // is not a number gives 2.
    EXPECT_EQ(runStoreCommand(server.Store(), "unbind-uid", {"32"}, again, againErr), 0);
    EXPECT_NE(again.str().find("bound to no secret"), std::string::npos) << again.str();
    EXPECT_EQ(runStoreCommand(server.Store(), "unbind-uid", {"x"}, again, againErr), 2);
}

} // namespace
