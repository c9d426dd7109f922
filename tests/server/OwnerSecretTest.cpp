/*
 * Checks the secret that ownerSecret keeps in a file under the user's state folder: how it is
 * made, stored, remembered and shared between threads, and how requests carry it. Each test gets
 * its own state folder, so the first call to ownerSecret there makes the file and later calls must
 * agree with it. The last two tests run a local server and look at what the feed request and the
 * upload form really contain. They change the global uid and server address, which the fixture
 * puts back.
 */
#include "server/OwnerSecret.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "server/FeedReader.h"
#include "server/PredictionUpload.h"
#include "server/UploadDelivery.h"
#include "server/ServerAddress.h"
#include "tests/server/TestHttpServer.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/PrivateStateHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <latch>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Keeps the permission bits and drops the file type: 0100600 becomes 0600. A path that cannot be
// read gives 0, which matches none of the modes expected here.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Gives the first line without its newline, so the comparison does not depend on whether the file
// ends in one. A missing file gives an empty string.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

class OwnerSecretTest : public ::testing::Test {
protected:
    CFreshAppState fresh;
    CPrivateStateHome stateHome;
    // The uid and the server address are global to the process; left as they are, they would leak
    // into tests that run later.
    void TearDown() override
    {
        uid = 0;
        setDataServerBaseUrl(settings::dataServerBaseUrl);
    }
};

TEST_F(OwnerSecretTest, MadeOnceBesideTheOutboxForTheUserOnly)
{
    // Asking for the path must not create anything, as the check for a missing file below shows;
    // only ownerSecret writes.
    const fs::path file = ownerSecretFile();
    EXPECT_EQ(file, fs::path(stateHome.Path()) / "quorvel" / "owner-secret");
    EXPECT_FALSE(fs::exists(file));

    const std::string secret = ownerSecret();
    EXPECT_TRUE(isOwnerSecret(secret)) << secret;
    EXPECT_EQ(fileText(file), secret);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(ownerSecret(), secret) << "the same secret on every call";
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

// Every request asks for the secret: the file is read for the first only, and read again once it
// is no longer the file read (here: written anew with another secret).
TEST_F(OwnerSecretTest, TheFileIsReadOnceWhileItStaysTheSame)
{
    const std::string secret = ownerSecret();
    ASSERT_TRUE(isOwnerSecret(secret));
    // Non-blocking, so that the read below returns at once with an error when no event is waiting.
    // The watch is added after the first call, whose own reading must not count. Looking at the
    // file's metadata raises neither event, so ownerSecret may still do that on each call.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, ownerSecretFile().c_str(), IN_OPEN | IN_ACCESS), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ownerSecret(), secret);
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the file was opened again";
    ::close(watch);

    const std::string other(64, 'a');
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the next call. It rewrites the same file in place, so a check for a replaced file alone
    // would miss the change. The newline must not become part of the secret.
    std::ofstream(ownerSecretFile()) << other << "\n";
    EXPECT_EQ(ownerSecret(), other) << "another process put its own there";
}

TEST_F(OwnerSecretTest, TwoInstallationsGetDifferentSecrets)
{
    const std::string first = ownerSecret();
    // Moves the state folder while the first one still exists. A secret remembered from the old
    // path must not be returned for the new one.
    CPrivateStateHome other;
    const std::string second = ownerSecret();
    EXPECT_TRUE(isOwnerSecret(second));
    EXPECT_NE(first, second);
}

// Many rounds, each in a fresh folder with every thread released at once: a thread that finds the
// file made a moment ago by another must take that one, never put its own over it.
TEST_F(OwnerSecretTest, ThreadsStartingAtOnceAgreeOnOneSecret)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CPrivateStateHome fresh;
        // Sized before the threads start, so the references they hold to its elements stay valid
        // and each thread writes only its own.
        std::vector<std::string> seen(32);
        std::latch start(static_cast<std::ptrdiff_t>(seen.size()));
        std::vector<std::thread> threads;
        for (std::string& s : seen)
            threads.emplace_back([&s, &start] {
                // Nobody goes on until all 32 have arrived, which makes the calls overlap as
                // closely as possible.
                start.arrive_and_wait();
                s = ownerSecret();
            });
        for (std::thread& t : threads)
            t.join();
        // A set of size one means that all 32 results are equal; the next check adds that the file
        // holds that same secret.
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
        EXPECT_EQ(seen.front(), fileText(ownerSecretFile()));
    }
}

TEST_F(OwnerSecretTest, AFileThatHoldsNoSecretIsReplaced)
{
    fs::create_directories(ownerSecretFile().parent_path());
    // Empty, wrong text, too short, and last a text of the right 64 characters whose "zz" are no
    // hex digits, so checking the length alone is not enough.
    for (const char* text : {"", "not a secret", "0123", "zz23456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}) {
        std::ofstream(ownerSecretFile()) << text;
        const std::string secret = ownerSecret();
        EXPECT_TRUE(isOwnerSecret(secret)) << text;
        EXPECT_EQ(fileText(ownerSecretFile()), secret) << text;
    }
}

TEST_F(OwnerSecretTest, NoPlaceForItMeansNone)
{
    // Copied into a string because the pointer from getenv may not survive the unsetenv below.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_STATE_HOME");
    unsetenv("HOME");
    EXPECT_EQ(ownerSecret(), "");
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
}

TEST_F(OwnerSecretTest, TheFeedRequestAndTheUploadCarryIt)
{
    CTestHttpServer http;
    std::string feedSecret, feedPath, uploadBody;
    http.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        feedPath = req.path;
        feedSecret = req.get_param_value("secret");
        res.set_content("<xml><lottodata><pool>42</pool></lottodata></xml>", "text/xml; charset=utf-8");
    });
    http.server.Post("/Post/post_exports2", [&](const httplib::Request& req, httplib::Response&) {
        uploadBody = req.body;
    });
    http.Start();
    setDataServerBaseUrl(http.WideUrl());
    uid = 77;
    AppState.nextDraw = 14022;

    EXPECT_TRUE(readDataFeed(fetchDataFeed()));
    const std::vector<PredictionRecord> one{{20140223, 14022, 3, 7, 12, 19, 25, 31, 9}};
    EXPECT_TRUE(uploadPredictions(one, 20140223));

    const std::string secret = ownerSecret();
    // The path leaves out the query, so the uid is checked here and the secret separately as a
    // parameter.
    EXPECT_EQ(feedPath, "/index.php/Index/list_data14/uid/77");
    EXPECT_EQ(feedSecret, secret);
    EXPECT_EQ(uploadBody, predictionUploadBody(one, 20140223) + "&secret=" + secret);
}

// A server that knows no "secret" field refuses the whole form and says so: the program sends it
// once more without the field. Any other answer, another 400 too, is not repeated.
TEST_F(OwnerSecretTest, AServerThatRefusesTheFieldGetsTheFormWithoutIt)
{
    // One kind of server and what must follow. With {true, 200} the first form gets 400 for the
    // field and the second, without it, gets 200: taken after two posts. With {true, 500} the
    // second is sent as well but fails.
    struct Case {
        bool refusesField;
        int status; // for a form it takes
        bool taken;
        int posts;
    };
    for (const Case c : {Case{true, 200, true, 2}, Case{true, 500, false, 2}, Case{false, 200, true, 1},
                         Case{false, 403, false, 1}, Case{false, 400, false, 1}}) {
        CTestHttpServer http;
        std::vector<std::string> bodies;
        http.server.Post("/Post/post_exports2", [&](const httplib::Request& req, httplib::Response& res) {
            bodies.push_back(req.body);
            const bool refused = c.refusesField && req.body.find("&secret=") != std::string::npos;
            res.status = refused ? 400 : c.status;
            // Both refusals can have status 400, so only the text tells them apart: "unexpected
            // field" leads to a second post, the message about the draw does not. The row with 200
            // sends that message too and still counts as taken.
            res.set_content(refused ? "bad request: unexpected field\n" : "bad request: draw 1 is not a coming draw\n",
                            "text/plain");
        });
        http.Start();
        setDataServerBaseUrl(http.WideUrl());
        const std::string body = "day=20140223&uid=5&draw=14022&exports=03,07,12,19,25,31,09|";
        EXPECT_EQ(postUploadBody(body), c.taken) << c.refusesField << " " << c.status;
        // An ASSERT, because front() and back() below must not be called on an empty list.
        ASSERT_EQ(static_cast<int>(bodies.size()), c.posts) << c.refusesField << " " << c.status;
        EXPECT_EQ(bodies.front(), body + "&secret=" + ownerSecret());
        if (c.posts == 2) {
            EXPECT_EQ(bodies.back(), body);
        }
    }
}

} // namespace
