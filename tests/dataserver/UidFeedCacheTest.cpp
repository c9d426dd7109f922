// Each installation's predictions held in memory for its feed: bounded in bytes, gone when the
// uid's predictions change through this instance or another one on the same database, given only
// to a request that may see them, and sent in pieces that make exactly the document of one piece.
#include "TestDataServer.h"

#include "dataserver/service/FeedDocument.h"
#include "dataserver/service/UidBlockCache.h"
#include "dataserver/store/SampleHistory.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <vector>

namespace {

// Exercises the in-memory copies of predictions at two levels. The first tests call the cache
// directly, with texts of a chosen size and times passed by hand, so its accounting, versions and
// check intervals can be checked to the byte and the millisecond. The later ones run two servers
// over one database and compare HTTP uploads with the feeds that follow. There the counter of
// feeds served from memory tells a cached answer from a database read, and time between checks
// passes only through NextCheck().
std::shared_ptr<const std::string> text(std::size_t bytes, char fill = 'x')
{
    return std::make_shared<const std::string>(bytes, fill);
}

TEST(UidBlockCache, HoldsNoMoreBytesThanItsBoundAndLetsTheLeastRecentlyUsedGo)
{
    // The bound is ten times this cost, so ten texts of 1000 bytes fill the cache exactly and none
    // of them may be pushed out yet.
    const std::size_t entry = 1000 + CUidBlockCache::entryOverhead;
    CUidBlockCache cache(10 * entry);
    for (int uid = 1; uid <= 10; ++uid)
        cache.Put(uid, 1, text(1000));
    EXPECT_EQ(cache.Bytes(), 10 * entry);
    // Find() counts as a use. Without this call uid 1 would be the oldest entry and the first to
    // go when uid 11 arrives.
    EXPECT_TRUE(cache.Find(1, 1)); // now the most recently used
    for (int uid = 11; uid <= 300; ++uid) {
        // Sizes run from 0 to 1800 bytes. Uid 11 brings 1200 bytes (11 % 7 = 4), more than one old
        // entry frees, so a single Put() may have to remove several.
        cache.Put(uid, 1, text(static_cast<std::size_t>(uid % 7) * 300));
        ASSERT_LE(cache.Bytes(), cache.MaxBytes()) << "after uid " << uid;
        if (uid == 12) {
            EXPECT_TRUE(cache.Find(1, 1)) << "used last: kept while older ones go";
            EXPECT_FALSE(cache.Find(2, 1)) << "used least recently: the first to go";
        }
    }
    // Adds up the entries again from outside. The lookups ask for the version that was put, so
    // they remove nothing while counting.
    std::size_t expected = 0;
    for (int uid = 1; uid <= 300; ++uid)
        if (const auto held = cache.Find(uid, 1))
            expected += held->size() + CUidBlockCache::entryOverhead;
    EXPECT_EQ(cache.Bytes(), expected) << "the count matches what is held";

    cache.Put(500, 1, text(11 * entry)); // alone more than the bound
    EXPECT_FALSE(cache.Find(500, 1));
    EXPECT_LE(cache.Bytes(), cache.MaxBytes());

    // An empty text still costs entryOverhead, so a bound of zero leaves room for no entry at all.
    CUidBlockCache none(0);
    none.Put(1, 1, text(0));
    EXPECT_EQ(none.Entries(), 0u);
}

TEST(UidBlockCache, AnEntryIsGoodForItsVersionOnly)
{
    CUidBlockCache cache(1 << 20);
    cache.Put(7, 3, text(10, '3'));
    // Asking for an older version misses but leaves the newer entry in place, as the next line
    // shows.
    EXPECT_FALSE(cache.Find(7, 2)) << "an older version asked (a read from before) is not this one";
    EXPECT_TRUE(cache.Find(7, 3));
    // The late Put() must not replace version 3, or readers of the current version would lose
    // their entry to stale text.
    cache.Put(7, 2, text(10, '2')); // a slower reader of an older version comes second
    EXPECT_EQ(*cache.Find(7, 3), std::string(10, '3'));
    // Unlike a lookup with an older version, this one removes the entry: versions only grow, so it
    // could not be asked for rightly again.
    EXPECT_FALSE(cache.Find(7, 4)) << "a newer version: the entry is out of date";
    EXPECT_EQ(cache.Entries(), 0u) << "and it goes";
    cache.Put(7, 4, text(10, '4'));
    cache.Drop(7);
    EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(UidBlockCache, OnlyABoundUidCheckedLatelyIsServedFromMemory)
{
    CUidBlockCache cache(1 << 20);
    const std::string hash(64, 'h');
    cache.Put(7, 3, text(10));
    EXPECT_FALSE(cache.Recent(7, 1000, 250)) << "held, but never confirmed";
    // A confirmation carries the bound secret's hash, the time of the check in milliseconds and
    // the cache generation read before it. An empty hash means that the uid belongs to nobody yet.
    cache.Confirm(7, 3, {std::nullopt, 1000, cache.Generation()});
    EXPECT_FALSE(cache.Recent(7, 1000, 250)) << "unbound: it may be bound at any moment elsewhere";
    cache.Confirm(7, 2, {hash, 1000, cache.Generation()});
    EXPECT_FALSE(cache.Recent(7, 1000, 250)) << "a read of another version confirms nothing";
    cache.Confirm(7, 3, {hash, 1000, cache.Generation()});
    // Checked at 1000 with an interval of 250, the entry is good up to 1249; at 1250 the age
    // equals the interval and the check is due.
    const auto held = cache.Recent(7, 1249, 250);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->bound, hash);
    EXPECT_EQ(cache.Bytes(), 10 + hash.size() + CUidBlockCache::entryOverhead) << "the hash is counted";
    // This refusal changes state: the caller that gets it is the one expected to ask the database.
    // That is why the later call at 1300 succeeds, and why the order of these lines matters. If no
    // confirmation comes, the next caller is sent at 1500, 250 after 1250.
    EXPECT_FALSE(cache.Recent(7, 1250, 250)) << "a check interval later: asked again";
    EXPECT_TRUE(cache.Recent(7, 1300, 250)) << "by one caller; the others are served meanwhile";
    EXPECT_FALSE(cache.Recent(7, 1500, 250)) << "but not for longer than another interval";
    // The confirmation starts a new interval at 1500, so 1750 is again the first moment at which
    // one caller is turned away.
    cache.Confirm(7, 3, {hash, 1500, cache.Generation()});
    EXPECT_TRUE(cache.Recent(7, 1510, 250));
    EXPECT_FALSE(cache.Recent(7, 1750, 250)) << "each interval has its one caller";
    EXPECT_TRUE(cache.Recent(7, 1751, 250));

    // A drop between a read and its confirmation: the read may be from before the change.
    const std::uint64_t before = cache.Generation();
    // Uid 99 was never held, yet dropping it spoils the confirmation of uid 7: the generation
    // belongs to the whole cache, not to one uid. Had the confirmation counted, the lookup at 2500
    // would have an age of zero and succeed.
    cache.Drop(99);
    cache.Confirm(7, 3, {hash, 2500, before});
    EXPECT_FALSE(cache.Recent(7, 2500, 250));
}

const std::string owner(64, 'a');
const std::string stranger(64, 'b');
constexpr const char* feedPath = "/index.php/Index/list_data14/uid/";

// The draw uploaded for: the newest of the sample history the instances serve.
std::int32_t uploadDraw = 0;

// An empty secret leaves the field out altogether, as an upload that binds nothing. The numbers
// are fixed, so the same uid and day make a repeat of an earlier upload and a new day makes a new
// prediction.
std::string uploadForm(int uid, int day, const std::string& secret)
{
    return "day=" + std::to_string(day) + "&uid=" + std::to_string(uid) + "&draw=" + std::to_string(uploadDraw) +
           "&exports=03,07,12,19,25,31,09|" + (secret.empty() ? "" : "&secret=" + secret);
}

// Gives the body on status 200 and otherwise a short text such as "status 403", or "status -1"
// when no response came. That text holds no prediction, so fed() counts 0 in it.
std::string get(const CTestDataServer& server, int uid, const std::string& secret)
{
    httplib::Client client("127.0.0.1", server.Port());
    const auto response =
        client.Get(feedPath + std::to_string(uid) + (secret.empty() ? "" : "?secret=" + secret));
    return response && response->status == 200 ? response->body : "status " + std::to_string(response ? response->status : -1);
}

int post(const CTestDataServer& server, const std::string& body)
{
    httplib::Client client("127.0.0.1", server.Port());
    const auto response = client.Post("/Post/post_exports2", body, "application/x-www-form-urlencoded");
    return response ? response->status : -1;
}

// Counts opening tags, one per prediction. Moving on by one character after a match keeps the
// search from finding the same tag again.
int fed(const std::string& feed)
{
    int count = 0;
    for (std::size_t at = 0; (at = feed.find("<predict_day>", at)) != std::string::npos; ++at)
        ++count;
    return count;
}

// Two instances over one database, each its own store and cache, as two processes would be; the
// clock of their checks against the database moves only when the test moves it.
class UidFeedCache : public CBothStores {
protected:
    // A skip in the base class only returns from the base's SetUp(), so it has to be asked for
    // here before the servers are used. The store is prepared before its newest draw is read, and
    // uploadDraw is set before a test can post.
    void SetUp() override
    {
        CBothStores::SetUp();
        if (IsSkipped())
            return;
        clock.Set(1725163200); // 2024-09-01, within the sample history's draws
        ASSERT_TRUE(here.Service().PrepareStore(CStoreStart{true, {}}));
        const std::optional<std::vector<CStoredDraw>> newest = here.Store().NewestDraws(1);
        ASSERT_TRUE(newest && !newest->empty());
        uploadDraw = newest->front().numbers[record::drawIssue];
        here.Start();
        there.Start();
    }
    // The options keep a reference to the counter, not its value, so it must outlive each server
    // that is built with them.
    static CDataServiceOptions checkedBy(std::atomic<std::int64_t>& ms)
    {
        CDataServiceOptions options = testServiceOptions();
        options.checkClock = [&ms] { return ms.load(); };
        return options;
    }
    // Past the check interval: the next feed of each instance asks the database again.
    void NextCheck() { checkMs += CFeedCache::defaultCheckMs; }
    // Counts for the first instance only; feeds served by the other one do not show here.
    std::uint64_t FromMemory() { return here.Service().FeedsFromMemory(); }

    // The order of these members matters: both clocks are built before the servers that read them
    // and destroyed after them.
    CTestClock clock;
    std::atomic<std::int64_t> checkMs{1000};
    CTestDataServer here{GetParam(), clock.Function(), nullptr, checkedBy(checkMs)};
    // Takes the database of the first instance, so it must be declared after it. It is also
    // destroyed first, while the first one's temporary folder, which holds the SQLite file, still
    // exists.
    CTestDataServer there{GetParam(), clock.Function(), &here, checkedBy(checkMs)};
};
QUORVEL_BOTH_STORES(UidFeedCache);

TEST_P(UidFeedCache, UploadThroughEitherInstanceIsInTheNextFeed)
{
    int day = 20240801;
    ASSERT_EQ(post(here, uploadForm(41, ++day, owner)), 200);
    EXPECT_EQ(fed(get(here, 41, owner)), 1);
    EXPECT_EQ(fed(get(here, 41, owner)), 1);
    // The first feed read the database and left the copy that the second one used.
    EXPECT_EQ(FromMemory(), 1u) << "the second from memory alone";
    EXPECT_EQ(here.Service().UidBlocks().Entries(), 1u);

    ASSERT_EQ(post(here, uploadForm(41, ++day, owner)), 200);
    EXPECT_EQ(here.Service().UidBlocks().Entries(), 0u) << "this instance's upload lets its copy go";
    EXPECT_EQ(fed(get(here, 41, owner)), 2) << "at once";
    EXPECT_EQ(fed(get(there, 41, owner)), 2);

    ASSERT_EQ(post(there, uploadForm(41, ++day, owner)), 200);
    EXPECT_EQ(fed(get(there, 41, owner)), 3) << "the instance that took the upload: at once";
    // The check clock has not moved since this instance read version and owner, so it does not yet
    // ask the database and still answers with two.
    EXPECT_EQ(fed(get(here, 41, owner)), 2) << "the other: from memory until its next check";
    NextCheck();
    EXPECT_EQ(fed(get(here, 41, owner)), 3) << "another instance's upload, at the next check";
    EXPECT_EQ(fed(get(here, 41, owner)), 3);

    const std::uint64_t before = FromMemory();
    // No NextCheck() comes between the uploads and the feeds here: for an unbound uid the other
    // instance's upload has to show without one.
    ASSERT_EQ(post(there, uploadForm(42, ++day, "")), 200);
    EXPECT_EQ(fed(get(here, 42, "")), 1);
    ASSERT_EQ(post(there, uploadForm(42, ++day, "")), 200);
    EXPECT_EQ(fed(get(here, 42, "")), 2) << "an unbound uid is asked of the database every time";
    EXPECT_EQ(FromMemory(), before);
}

TEST_P(UidFeedCache, HeldPredictionsGoOnlyToWhoMaySeeThem)
{
    ASSERT_EQ(post(here, uploadForm(42, 20240802, "")), 200);
    EXPECT_EQ(fed(get(here, 42, "")), 1) << "an unbound uid is open to all";
    EXPECT_EQ(fed(get(here, 42, stranger)), 1);
    // The same upload again with a secret, through the other instance: a repeat stores nothing,
    // so the predictions' version stays, but the uid is bound now.
    ASSERT_EQ(post(there, uploadForm(42, 20240802, owner)), 200);
    // The first instance sees the binding made through the other one without a check interval
    // passing, because an unbound uid is never answered from memory alone.
    EXPECT_EQ(fed(get(here, 42, "")), 0) << "no secret for a bound uid";
    EXPECT_EQ(fed(get(here, 42, stranger)), 0) << "another secret";
    EXPECT_EQ(fed(get(here, 42, owner)), 1);
    // Taken after the owner's feed, so the three requests that follow are the whole difference.
    // Refusing to show predictions counts as an answer from memory too, since the held hash is
    // enough to decide it.
    const std::uint64_t before = FromMemory();
    EXPECT_EQ(fed(get(here, 42, stranger)), 0) << "from memory, after the owner's feed was held";
    EXPECT_EQ(fed(get(here, 42, "")), 0);
    EXPECT_EQ(fed(get(here, 42, std::string(64, 'A'))), 1) << "the owner's secret in capitals";
    EXPECT_EQ(FromMemory(), before + 3);
}

// SQL run by hand on the database, as an operator would, outside any instance.
void byHand(StoreKind kind, const std::string& database, const char* sql)
{
    // PGRES_COMMAND_OK is the result of a statement that returns no rows, so a SELECT would fail
    // this check.
    if (kind == StoreKind::postgres) {
        PGconn* conn = PQconnectdb(database.c_str());
        PGresult* result = PQexec(conn, sql);
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        return;
    }
    sqlite3* db = nullptr;
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_P(UidFeedCache, ChangeByHandIsSeen)
{
    ASSERT_EQ(post(here, uploadForm(43, 20240802, owner)), 200);
    ASSERT_EQ(post(here, uploadForm(43, 20240803, owner)), 200);
    EXPECT_EQ(fed(get(here, 43, owner)), 2);
    // The row count stays at two, so the test looks for the new number instead. Uploads here carry
    // blue 09, so a 10 can come only from this statement.
    byHand(GetParam(), here.Database(), "UPDATE predictions SET blue = 10 WHERE uid = 43 AND predict_day = 20240803");
    // No instance took part in the change and none dropped its copy, so it can show only once the
    // interval has passed and the database is asked.
    NextCheck();
    EXPECT_NE(get(here, 43, owner).find("<blueball>10</blueball></export>"), std::string::npos);
    byHand(GetParam(), here.Database(), "DELETE FROM predictions WHERE uid = 43 AND predict_day = 20240802");
    NextCheck();
    EXPECT_EQ(fed(get(here, 43, owner)), 1);
    // SQLite has no TRUNCATE statement. In PostgreSQL it is a case of its own, because it fires no
    // row-level DELETE triggers.
    byHand(GetParam(), here.Database(),
           GetParam() == StoreKind::postgres ? "TRUNCATE predictions" : "DELETE FROM predictions");
    NextCheck();
    EXPECT_EQ(fed(get(here, 43, owner)), 0);
}

// What the feed was before it was sent in pieces: the whole document rendered from one snapshot.
TEST_P(UidFeedCache, AnswerInPiecesIsTheWholeDocument)
{
    CDrawStore& store = here.Store();
    std::int32_t uid = 100;
    // Nothing, a few and many predictions, each under a new uid so that no copy from an earlier
    // round is held.
    for (const int count : {0, 15, 500}) {
        ++uid;
        CUploadForm form;
        form.uid = uid;
        form.day = 20240801;
        form.draw = uploadDraw;
        // The six numbers stay distinct and rise to at most 33 (27, 28, 29, 30, 31, 33 at i = 26).
        // The pattern repeats after 27 * 16 = 432 entries, so the round of 500 also holds equal
        // entries, and each still counts.
        for (int i = 0; i < count; ++i)
            form.entries.push_back({1 + i % 27, 2 + i % 27, 3 + i % 27, 4 + i % 27, 5 + i % 27, 7 + i % 27,
                                    1 + i % 16});
        // The entries go straight into the store, past the upload handler, so the uid must be
        // bound by hand for the feed to tell the owner from others.
        ASSERT_EQ(store.ClaimUid(uid, ownerSecretHash(owner)), OwnerVerdict::owner);
        if (count > 0) {
            ASSERT_TRUE(store.AddPredictions(form, clock.Now()));
        }
        std::optional<CFeedSnapshot> snapshot = store.ReadFeed(uid, 100);
        ASSERT_TRUE(snapshot);
        ASSERT_EQ(snapshot->predictions.size(), static_cast<std::size_t>(count));
        const std::vector<CNotice> extra = {sampleNotice("http://127.0.0.1/")};
        // Comparing whole documents works because the servers read the same clock, which stands
        // still, and because the same extra notice is added here.
        const std::string whole = writeFeedDocument(*snapshot, clock.Now(), extra);
        // Someone without the secret gets the same document with the predictions left out, not an
        // error.
        snapshot->predictions.clear();
        const std::string withoutPredictions = writeFeedDocument(*snapshot, clock.Now(), extra);
        const std::uint64_t before = FromMemory();
        for (int round = 0; round < 2; ++round) { // read, then from memory
            EXPECT_EQ(get(here, uid, owner), whole) << count << " predictions, round " << round;
            EXPECT_EQ(get(here, uid, ""), withoutPredictions) << count << " predictions without the secret";
        }
        // Of the four requests only the first reads the predictions from the database; the other
        // three come from memory. A uid without predictions adds nothing to the count.
        EXPECT_EQ(FromMemory(), before + (count > 0 ? 3 : 0)) << count << " predictions";
    }
}

} // namespace
