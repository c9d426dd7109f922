// The feed's shared part is built once per change of the data and served from memory.
#include "TestDataServer.h"

#include "dataserver/SharedFeedCache.h"

#include <gtest/gtest.h>

namespace {

// A store that counts how often the shared part is read.
class CCountingStore : public CDrawStore {
public:
    // Only a reference is kept, so the wrapped store must outlive this object; the test declares
    // the server first, which destroys it last.
    explicit CCountingStore(CDrawStore& inner) : inner(inner) {}
    std::atomic<int> sharedReads{0};
    std::atomic<int> versionReads{0};

    std::optional<CFeedSnapshot> ReadFeed(std::int32_t uid, int limit) override
    {
        return inner.ReadFeed(uid, limit);
    }
    std::optional<CFeedSnapshot> ReadSharedFeed(int limit) override
    {
        // Counted before the call is passed on, so a read that fails counts as well.
        ++sharedReads;
        return inner.ReadSharedFeed(limit);
    }
    std::optional<std::vector<PredictionRecord>> ReadPredictions(std::int32_t uid) override
    {
        return inner.ReadPredictions(uid);
    }
    std::optional<std::int64_t> SharedVersion() override
    {
        ++versionReads;
        return inner.SharedVersion();
    }
    std::optional<CStoreStatus> Status() override { return inner.Status(); }
    std::optional<std::vector<CNotice>> Notices() override { return inner.Notices(); }
    bool AddPredictions(const CUploadForm& form, std::int64_t at) override
    {
        return inner.AddPredictions(form, at);
    }
    std::optional<CMergeResult> MergeDraws(const std::vector<CStoredDraw>& rows,
                                           std::optional<CPoolReading> pool) override
    {
        return inner.MergeDraws(rows, pool);
    }
    bool SetPrizePool(std::int64_t yuan) override { return inner.SetPrizePool(yuan); }
    std::optional<std::int64_t> AddNotice(const CNotice& notice) override { return inner.AddNotice(notice); }
    bool RemoveNotice(std::int64_t id) override { return inner.RemoveNotice(id); }
    bool FillSample(const std::vector<CStoredDraw>& rows, std::int64_t pool) override
    {
        return inner.FillSample(rows, pool);
    }
    bool ExtendSample(const std::vector<CStoredDraw>& rows, std::int64_t pool) override
    {
        return inner.ExtendSample(rows, pool);
    }
    std::optional<CStoreContent> ReadAll() override { return inner.ReadAll(); }
    std::optional<std::string> SourceUrl() override { return inner.SourceUrl(); }
    bool SetSourceUrl(const std::string& url) override { return inner.SetSourceUrl(url); }
    bool NoteSync(std::int64_t time, bool succeeded) override { return inner.NoteSync(time, succeeded); }

private:
    CDrawStore& inner;
};

// Adds nothing to its base: it gives the suite its name and GetParam(), which each test passes on
// to choose the store its server runs on.
class SharedFeedCache : public CBothStores {};
QUORVEL_BOTH_STORES(SharedFeedCache);

// A null feed gives false instead of being dereferenced.
bool holds(const std::shared_ptr<const CSharedFeed>& feed, const std::string& text)
{
    return feed && feed->parts.notices.find(text) != std::string::npos;
}

TEST_P(SharedFeedCache, BuiltOncePerChangeAndServedFromMemory)
{
    CTestDataServer server{GetParam(), nullptr};
    CCountingStore store(server.Store());
    // Written before the cache exists, so the very first build already has to carry this pool.
    ASSERT_TRUE(store.SetPrizePool(1234));
    // An hour is far longer than the test runs, so no look at the version comes from time passing;
    // only Invalidate() can bring one about.
    CSharedFeedCache cache(store, 100, "http://127.0.0.1/", std::chrono::hours(1));
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(cache.Get(), nullptr);
    // Of the 100 calls the first builds the feed and the other 99 reuse it. Not even that first
    // build goes through SharedVersion(), hence the zero below.
    EXPECT_EQ(store.sharedReads, 1);
    EXPECT_EQ(store.versionReads, 0);
    EXPECT_NE(cache.Get()->parts.draws.find("<pool>1234</pool>"), std::string::npos);

    // Changed elsewhere: served from memory until the next look at the version.
    ASSERT_TRUE(store.AddNotice({0, 140224, "changed", "https://e.org/"}));
    // The notice went to the store without the cache being told, and the hour is not over, so the
    // old feed is still the right answer here.
    EXPECT_FALSE(holds(cache.Get(), "changed"));
    // Makes the next Get() ask for the version. The notice has moved it, so that Get() also reads
    // the shared part again: sharedReads goes from 1 to 2 and versionReads from 0 to 1.
    cache.Invalidate();
    EXPECT_TRUE(holds(cache.Get(), "changed"));
    EXPECT_EQ(store.sharedReads, 2);

    // A look at an unchanged version builds nothing.
    cache.Invalidate();
    EXPECT_TRUE(holds(cache.Get(), "changed"));
    EXPECT_EQ(store.sharedReads, 2);
    // One look for each of the two Invalidate() calls; the Get() calls in between added none.
    EXPECT_EQ(store.versionReads, 2);
}

TEST_P(SharedFeedCache, EveryWriteOfSharedDataMovesTheVersion)
{
    CTestDataServer server{GetParam(), nullptr};
    CDrawStore& store = server.Store();
    std::int64_t last = store.SharedVersion().value_or(-1);
    // Compares with the version seen by the previous call and then remembers the new one, so each
    // call judges only the writes made since the last. It must therefore be called once after each
    // step, or a change would be blamed on the wrong write. Any difference counts, not just a
    // higher number.
    const auto moved = [&] {
        const std::int64_t now = store.SharedVersion().value_or(-1);
        const bool changed = now != last;
        last = now;
        return changed;
    };
    // Both records carry the same draw number, 24079. The merge below passes no pool, so the draw
    // alone has to move the version.
    CStoredDraw draw{{24079, 1, 2, 3, 4, 5, 6, 7}, {24079, 0, 0, 20240709}, DrawSource::withPrizes};
    ASSERT_TRUE(store.MergeDraws({draw}, std::nullopt));
    EXPECT_TRUE(moved()) << "merge";
    ASSERT_TRUE(store.SetPrizePool(5));
    EXPECT_TRUE(moved()) << "pool";
    // The id is kept because the notice is removed twice: once for real and once when it is
    // already gone.
    const std::optional<std::int64_t> id = store.AddNotice({0, 1, "n", "https://e.org/"});
    EXPECT_TRUE(moved()) << "add notice";
    ASSERT_TRUE(store.RemoveNotice(*id));
    EXPECT_TRUE(moved()) << "remove notice";
    // Predictions belong to one uid and are read by uid, so they are no part of what all clients
    // share. If they moved the version, every upload would force the shared part to be built
    // again.
    ASSERT_TRUE(store.AddPredictions({20240710, 1, 24080, {{1, 2, 3, 4, 5, 6, 7}}}, 1));
    EXPECT_FALSE(moved()) << "an upload is not shared";
    // The id no longer exists, so the store reports false, and a write that changed nothing must
    // leave the version where it was.
    EXPECT_FALSE(store.RemoveNotice(*id));
    EXPECT_FALSE(moved()) << "nothing removed";
}

} // namespace
