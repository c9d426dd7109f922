// Floods of valid uploads: rate limits per uid and per address, the cap of stored predictions per
// uid, and the draws an upload may be for.
#include "TestDataServer.h"

#include "core/DrawCalendar.h"
#include "dataserver/service/UploadWindow.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <tuple>

namespace {

struct CAnswer {
    int status = -1;
    std::string retryAfter;
};

CAnswer upload(int port, std::int32_t uid, std::int32_t draw = 24080, int blue = 9)
{
    char body[160];
    std::snprintf(body, sizeof body, "day=20240711&uid=%d&draw=%d&exports=03,07,12,19,25,31,%02d|", uid, draw,
                  blue);
    httplib::Client client("127.0.0.1", port);
    const auto response = client.Post("/Post/post_exports2", body, "application/x-www-form-urlencoded");
    if (!response)
        return {};
    return {response->status, response->get_header_value("Retry-After")};
}

std::size_t stored(CDrawStore& store, std::int32_t uid)
{
    const std::optional<CFeedSnapshot> feed = store.ReadFeed(uid, 0);
    return feed ? feed->predictions.size() : 0;
}

// 24079 drawn on Thursday 2024-07-11, the two before it on the 9th and 7th.
void storeDraws(CDrawStore& store, std::int32_t newestIssue = 24079, std::int32_t newestDay = 20240711)
{
    std::vector<CStoredDraw> rows;
    for (int back = 2; back >= 0; --back) {
        CStoredDraw draw;
        draw.numbers = {newestIssue - back, 1, 2, 3, 4, 5, 6, 7};
        draw.winner = {newestIssue - back, 0, 0, newestDay - 2 * back};
        rows.push_back(draw);
    }
    ASSERT_TRUE(store.MergeDraws(rows, std::nullopt));
}

TEST(Flood, AUidPastItsLimitGets429WhileAnotherIsServed)
{
    CTestClock clock;
    CDataServiceOptions options = testServiceOptions();
    options.uploadsPerUidPerMinute = 5;
    CTestDataServer server(clock.Function(), options);
    server.Start();
    for (int blue = 1; blue <= 5; ++blue)
        EXPECT_EQ(upload(server.Port(), 77, 24080, blue).status, 200) << blue;
    const CAnswer refused = upload(server.Port(), 77, 24080, 6);
    EXPECT_EQ(refused.status, 429);
    EXPECT_GE(std::atoi(refused.retryAfter.c_str()), 1);
    EXPECT_LE(std::atoi(refused.retryAfter.c_str()), 60);
    EXPECT_EQ(upload(server.Port(), 78).status, 200);
    EXPECT_EQ(stored(server.Store(), 77), 5u);
    // The allowance comes back with time.
    clock.Set(clock.Now() + 60);
    EXPECT_EQ(upload(server.Port(), 77, 24080, 7).status, 200);
}

TEST(Flood, PerAddressLimitSparesLoopbackUnlessTold)
{
    for (const bool limitLoopback : {false, true}) {
        CTestClock clock;
        CDataServiceOptions options = testServiceOptions();
        options.uploadsPerAddressPerMinute = 3;
        options.limitLoopbackUploads = limitLoopback;
        CTestDataServer server(clock.Function(), options);
        server.Start();
        int refused = 0;
        for (int uid = 1; uid <= 6; ++uid)
            refused += upload(server.Port(), uid).status == 429;
        EXPECT_EQ(refused, limitLoopback ? 3 : 0) << limitLoopback;
    }
}

TEST(Flood, AUidKeepsItsNewestPredictionsAndTheFeedServesTheNewestOfThem)
{
    CTestDataServer server;
    server.Store().SetRetention({30, 20});
    server.Start();
    for (int blue = 1; blue <= 16; ++blue)
        ASSERT_EQ(upload(server.Port(), 5, 24080, blue).status, 200);
    for (int blue = 1; blue <= 16; ++blue)
        ASSERT_EQ(upload(server.Port(), 5, 24081, blue).status, 200);
    ASSERT_EQ(upload(server.Port(), 6).status, 200);

    httplib::Client client("127.0.0.1", server.Port());
    const auto feed = client.Get("/index.php/Index/list_data14/uid/5");
    ASSERT_TRUE(feed);
    // 32 uploaded, 30 kept; the feed carries the newest 20, oldest first: draw 24080 blue 13 to
    // 16, then 24081 blue 1 to 16.
    EXPECT_EQ(stored(server.Store(), 5), 20u);
    std::size_t at = 0, count = 0;
    std::vector<std::string> blues;
    while ((at = feed->body.find("<export>", at)) != std::string::npos) {
        const std::size_t blue = feed->body.find("<blueball>", at) + 10;
        blues.push_back(feed->body.substr(blue, 2));
        ++count;
        ++at;
    }
    ASSERT_EQ(count, 20u);
    EXPECT_EQ(blues.front(), "13");
    EXPECT_EQ(blues[4], "01");
    EXPECT_EQ(blues.back(), "16");
    EXPECT_EQ(stored(server.Store(), 6), 1u);
    server.Stop();
    server.Store().SetRetention({1000, 1000});
    EXPECT_EQ(stored(server.Store(), 5), 30u);
}

TEST(Flood, UploadsOnlyForDrawsAroundTheNewestStored)
{
    struct Case {
        std::int32_t issue, day, draw;
        bool accepted;
    };
    const Case cases[] = {
        {24079, 20240711, 24080, true},  // the draw after the newest
        {24079, 20240711, 24082, true},  // a few ahead
        {24079, 20240711, 24083, false}, // too far ahead
        {24079, 20240711, 24079, true},  // a program whose feed is one draw behind
        {24079, 20240711, 24077, true},  {24079, 20240711, 24076, false}, {24079, 20240711, -1, false},
        {24079, 20240711, 0, false},     {24079, 20240711, 25001, false}, // next year's first, in July
        {24151, 20241229, 25001, true}, // next year's first, at the end of December
        {24151, 20241229, 25003, true},  {24151, 20241229, 25004, false}, {24151, 20241229, 24152, true},
        {99150, 20991229, 1, true}, // the century turns
    };
    for (const Case& c : cases) {
        CTestDataServer server;
        storeDraws(server.Store(), c.issue, c.day);
        server.Start();
        EXPECT_EQ(upload(server.Port(), 9, c.draw).status, c.accepted ? 200 : 400)
            << c.issue << " " << c.draw;
        EXPECT_EQ(stored(server.Store(), 9), c.accepted ? 1u : 0u) << c.issue << " " << c.draw;
    }
    // Nothing stored yet (before the sample history): any positive draw.
    EXPECT_TRUE(isDrawNearNewest(24080, {}));
    EXPECT_FALSE(isDrawNearNewest(-1, {}));
}

// A store months behind (its newest draw 26096 of 2026-08-20): the program counts the draw times
// since then, and the server takes the draw so counted, but no further than its window.
TEST(UploadWindow, ADrawCountedOnByTheCalendarFromAStaleNewestDrawIsTaken)
{
    CStoredDraw newest;
    newest.numbers = {26096, 1, 4, 16, 22, 26, 31, 4};
    newest.winner = {26096, 0, 0, 20260820};
    const std::int64_t tuesday = beijingDrawTime(20261215) - 3600; // counts on to 26146
    const std::int64_t january = beijingDrawTime(20270105) - 3600; // counts on to 27002
    const std::tuple<std::int32_t, std::int64_t, bool> cases[] = {
        {26146, tuesday, true}, {26149, tuesday, true},  {26150, tuesday, false}, {26097, tuesday, true},
        {26146, 0, false},      {27002, january, true},  {27005, january, true},  {27006, january, false},
        {26150, january, false}, {28002, january, false},
    };
    for (const auto& [draw, now, taken] : cases)
        EXPECT_EQ(isDrawNearNewest(draw, {newest}, uploadDrawWindow, now), taken) << draw << " at " << now;
}

} // namespace
