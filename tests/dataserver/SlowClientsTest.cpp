// Connections that drip their headers or sit idle, in their thousands, while a normal client
// fetches the feed: it is answered every time, at once. The time limit asserted is far above
// what it takes (a few milliseconds) so that a loaded machine cannot fail it; a starved server
// (every thread held by a slow client) misses it by far. bench/dataserver gives the figures.
#include "TestDataServer.h"

#include "tests/support/SlowClients.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr int dripping = 500;
constexpr int idle = 2000;

TEST(SlowClients, ANormalClientIsAnsweredWhileThousandsAreHeld)
{
    // Each held connection is two descriptors here: the client's and the server's.
    const long files = raiseOpenFileLimit();
    if (files < 2 * (dripping + idle) + 200)
        GTEST_SKIP() << "the limit of open files (" << files << ") is too low for " << dripping + idle
                     << " connections";
    CTestDataServer server;
    ASSERT_TRUE(server.Service().PrepareStore(CStoreStart{true, {}})); // draws to serve
    server.Start();
    CSlowClients slow(server.Port(), dripping, idle);
    for (int wait = 0; wait < 300 && server.Service().OpenConnections() < dripping + idle; ++wait)
        std::this_thread::sleep_for(100ms);
    EXPECT_GE(server.Service().OpenConnections(), dripping + idle) << "the slow clients were not all taken";

    std::vector<double> seconds;
    for (int round = 0; round < 20; ++round) {
        httplib::Client client("127.0.0.1", server.Port());
        client.set_keep_alive(false);
        client.set_connection_timeout(30);
        client.set_read_timeout(30);
        const auto start = std::chrono::steady_clock::now();
        const auto response = client.Get("/index.php/Index/list_data14/uid/1");
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ASSERT_TRUE(response) << "round " << round;
        EXPECT_EQ(response->status, 200);
        EXPECT_NE(response->body.find("<data>"), std::string::npos);
        std::this_thread::sleep_for(250ms); // spread over the slow clients' own cycle
    }
    std::sort(seconds.begin(), seconds.end());
    RecordProperty("median_ms", static_cast<int>(seconds[seconds.size() / 2] * 1000));
    RecordProperty("max_ms", static_cast<int>(seconds.back() * 1000));
    EXPECT_LT(seconds[seconds.size() / 2], 0.5) << "median of a normal client's feed";
    EXPECT_LT(seconds.back(), 5.0) << "slowest of a normal client's feeds";
    EXPECT_GE(slow.Open(), dripping + idle - 50) << "the slow clients were not held open";
}

} // namespace
