// The feed's shared part: rendered once per change of the data, whoever made the change, and
// served from memory in between.
#include "TestDataServer.h"

#include "dataserver/service/FeedCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A cache over a data version the test sets, counting what it asks.
class CCountedCache {
public:
    explicit CCountedCache(std::int64_t checkEveryMs = 250)
        : cache(
              [this]() -> std::optional<CFeedCache::CVersionedFeed> {
                  ++loads;
                  if (failing)
                      return std::nullopt;
                  const std::uint64_t seen = version;
                  CFeedCache::CVersionedFeed loaded;
                  loaded.feed.advert = std::to_string(seen);
                  loaded.version = seen;
                  return loaded;
              },
              [this]() -> std::optional<std::uint64_t> {
                  ++checks;
                  return version.load();
              },
              checkEveryMs, [this] { return now.load(); })
    {
    }
    std::string Advert(std::uint64_t changes = 0)
    {
        const std::shared_ptr<const CSharedFeed> feed = cache.Get(changes);
        return feed ? feed->advert : "none";
    }

    std::atomic<std::int64_t> now{1000};
    std::atomic<std::uint64_t> version{1};
    std::atomic<int> loads{0}, checks{0};
    std::atomic<bool> failing{false};
    CFeedCache cache;
};

TEST(FeedCache, RendersOncePerVersionAndAsksAtMostOncePerInterval)
{
    CCountedCache c;
    EXPECT_EQ(c.Advert(), "1");
    for (int i = 0; i < 5; ++i) {
        c.now += 40; // within the interval: from memory, the database is not asked
        EXPECT_EQ(c.Advert(), "1");
    }
    EXPECT_EQ(c.loads, 1);
    EXPECT_EQ(c.checks, 0);
    for (int i = 0; i < 3; ++i) {
        c.now += 250; // the version is asked, and has not moved
        EXPECT_EQ(c.Advert(), "1");
        EXPECT_EQ(c.Advert(), "1");
    }
    EXPECT_EQ(c.loads, 1);
    EXPECT_EQ(c.checks, 3);

    c.version = 2;              // written by another process
    EXPECT_EQ(c.Advert(), "1"); // still within the interval of the last check
    c.now += 250;
    EXPECT_EQ(c.Advert(), "2");
    EXPECT_EQ(c.Advert(), "2");
    EXPECT_EQ(c.loads, 2);
    EXPECT_EQ(c.checks, 4);
}

TEST(FeedCache, PeekSendsOneCallerToCheckWhenTheCheckIsDue)
{
    CCountedCache c;
    EXPECT_FALSE(c.cache.Peek(0)) << "nothing held yet";
    EXPECT_EQ(c.Advert(), "1");
    EXPECT_TRUE(c.cache.Peek(0));
    EXPECT_FALSE(c.cache.Peek(1)) << "a change of this process: not from memory";
    c.now += 250;
    EXPECT_FALSE(c.cache.Peek(0)) << "the check is due: this caller checks";
    EXPECT_TRUE(c.cache.Peek(0)) << "the others are served meanwhile";
    c.now += 250;
    EXPECT_FALSE(c.cache.Peek(0)) << "but not for longer than another interval";
    EXPECT_EQ(c.Advert(), "1"); // the check
    EXPECT_TRUE(c.cache.Peek(0));
    c.now += 250;
    EXPECT_FALSE(c.cache.Peek(0)) << "each interval has its one caller";
    EXPECT_EQ(c.checks, 1);
    EXPECT_EQ(c.loads, 1);
}

TEST(FeedCache, OwnChangeIsServedAtOnce)
{
    CCountedCache c;
    EXPECT_EQ(c.Advert(0), "1");
    c.version = 2;
    EXPECT_EQ(c.Advert(1), "2"); // the change count moved: no waiting for the interval
    EXPECT_EQ(c.Advert(1), "2");
    EXPECT_EQ(c.Advert(0), "2"); // a caller that read the count before the change
    EXPECT_EQ(c.loads, 2);
    EXPECT_EQ(c.checks, 0);
}

TEST(FeedCache, FailedReadIsNoFeedAndIsTriedAgain)
{
    CCountedCache c;
    c.failing = true;
    EXPECT_EQ(c.Advert(), "none");
    EXPECT_EQ(c.Advert(), "none");
    c.failing = false;
    EXPECT_EQ(c.Advert(), "1");
    EXPECT_EQ(c.loads, 3);
}

TEST(FeedCache, ManyThreadsRenderEachVersionOnce)
{
    CCountedCache c(1);
    std::atomic<bool> stop{false};
    std::atomic<int> empty{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            while (!stop)
                empty += c.Advert() == "none";
        });
    for (int step = 0; step < 50; ++step) {
        ++c.version;
        c.now += 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(empty, 0);
    EXPECT_LE(c.loads, 51); // never twice for one version
    c.now += 2;
    EXPECT_EQ(c.Advert(), "51");
}

// The cache over a real store, with a second store object on the same database in the role of
// another process or instance.
class FeedCacheOverStore : public CBothStores {};
QUORVEL_BOTH_STORES(FeedCacheOverStore);

TEST_P(FeedCacheOverStore, ChangeByAnotherWriterIsServedAfterOneCheckOnly)
{
    CTestDataServer server{GetParam(), nullptr};
    CDrawStore& store = server.Store();
    const std::unique_ptr<CDrawStore> other =
        GetParam() == StoreKind::postgres
            ? std::unique_ptr<CDrawStore>(CPostgresDrawStore::Open(server.Database(), 2))
            : CSqliteDrawStore::Open(server.Database());
    ASSERT_TRUE(other);
    std::atomic<std::int64_t> now{0};
    int loads = 0;
    CFeedCache cache(
        [&]() -> std::optional<CFeedCache::CVersionedFeed> {
            ++loads;
            const std::optional<CFeedSnapshot> feed = store.ReadFeed(0, 100);
            if (!feed)
                return std::nullopt;
            return CFeedCache::CVersionedFeed{renderSharedFeed(*feed), feed->sharedVersion};
        },
        [&] { return store.SharedVersion(); }, 250, [&] { return now.load(); });
    const auto advert = [&] {
        const std::shared_ptr<const CSharedFeed> feed = cache.Get(store.SharedChanges());
        return feed ? feed->advert : "unreadable";
    };

    EXPECT_EQ(advert().find("elsewhere"), std::string::npos);
    CUploadForm form;
    form.uid = 4711;
    form.day = 20240105;
    form.draw = 24003;
    form.entries.push_back({1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(other->AddPredictions(form, 1)); // not shared: renders nothing
    ASSERT_TRUE(other->NoteSync(5, true));
    now += 300;
    advert();
    EXPECT_EQ(loads, 1);

    ASSERT_TRUE(other->AddNotice({0, 140224, "elsewhere", "https://example.org/"}));
    EXPECT_EQ(advert().find("elsewhere"), std::string::npos); // served from memory until the check
    now += 300;
    EXPECT_NE(advert().find("elsewhere"), std::string::npos);
    EXPECT_EQ(loads, 2);

    ASSERT_TRUE(store.AddNotice({0, 140224, "here", "https://example.org/"}));
    EXPECT_NE(advert().find("here"), std::string::npos); // this process's own change: at once
    EXPECT_EQ(loads, 3);
    now += 300;
    advert();
    EXPECT_EQ(loads, 3);
}

} // namespace
