// Where the data server keeps its draws, prize pool, uploaded predictions and notices. One small
// interface with two databases behind it: CSqliteDrawStore (one machine, the default) and
// CPostgresDrawStore (any number of server instances over one shared database).
#pragma once

#include "core/Records.h"
#include "dataserver/store/UploadForm.h"
#include "history/StoredDraw.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CNotice {
    std::int64_t id = 0;
    std::int32_t build = 0;
    std::string msg; // UTF-8
    std::string url;
};

// What happened to each row of a merge, in the order given.
enum class MergeOutcome { added, updated, unchanged, kept };

struct CMergeResult {
    std::vector<MergeOutcome> outcomes; // one per given row
    std::vector<CStoredDraw> before;    // the row stored before the merge (all 0 when added)
};

// Everything one feed needs, read in one consistent snapshot.
struct CFeedSnapshot {
    std::vector<CStoredDraw> draws;            // newest first
    std::vector<PredictionRecord> predictions; // of one uid, oldest first
    std::vector<CNotice> notices;
    std::int64_t prizePool = 0;
    std::int32_t prizePoolDay = 0; // the draw day the pool belongs to (0: none known)
    bool sample = false;
    std::uint64_t sharedVersion = 0; // SharedVersion() as of this snapshot
};

// One stored prediction as a copy of the whole store carries it.
struct CStoredPrediction {
    std::int64_t id = 0;
    std::int32_t uid = 0;
    PredictionRecord record{}; // predict day, draw, six reds, blue
    std::int64_t receivedAt = 0;
};

// The key of one upload already stored (a repeat of it is stored no more).
struct CStoredUpload {
    std::int32_t uid = 0;
    std::int32_t day = 0;
    std::int32_t draw = 0;
    std::string exports; // as uploadEntriesText writes them
};

// Everything a store holds, for a copy into another one.
struct CStoreContent {
    std::vector<CStoredDraw> draws;             // by issue
    std::vector<CStoredPrediction> predictions; // by id
    std::vector<CNotice> notices;               // by id
    std::vector<CStoredUpload> uploads;
    std::int64_t prizePool = 0;
    std::int32_t prizePoolDay = 0;
    bool sample = false;
};

// Whether the feed sends the pool: only with the draw it follows, and only when that is the
// newest draw stored; a pool of an older draw, or of one not known, is not today's pool.
inline bool poolGoesWithNewestDraw(std::int32_t poolDay, std::int32_t newestDay)
{
    return poolDay != 0 && poolDay == newestDay;
}

struct CStoreStatus {
    std::int64_t draws = 0;
    std::int64_t predictions = 0;
    std::int32_t newestIssue = 0;
    std::int32_t newestDay = 0; // 0 when there are no draws
    std::int64_t prizePool = 0;
    std::int32_t prizePoolDay = 0; // the draw day the pool belongs to (0: none known)
    bool sample = false;
    std::int64_t lastSyncAttempt = 0; // seconds since 1970; 0 when never
    std::int64_t lastSyncSuccess = 0;
};

// How many predictions one uid keeps (the oldest beyond go when new ones come) and how many of
// the newest its feed carries. Anyone who knows a uid can post under it, so neither may grow
// without bound.
struct CPredictionRetention {
    int keptPerUid = 1000;
    int fedPerUid = 500;
};

// What an owner secret is to a uid: the uid is bound to the first secret it was sent with (trust
// on first use), kept only as a hash (ownerSecretHash); the owner's uploads and feed go with it.
enum class OwnerVerdict {
    unbound,  // no secret is bound to the uid: it is open to all, as before secrets were sent
    owner,    // the secret is the one bound (or was bound just now)
    stranger, // another secret is bound, or none was given for a bound uid
};

// The verdict for a secret's hash `given` (empty when none was sent) against the hash `bound`
// to the uid (nothing when none); compared in constant time.
OwnerVerdict ownerVerdict(const std::optional<std::string>& bound, const std::string& given);

// What one feed request needs to know of its uid before its predictions: what the secret sent is
// to the uid, and the version of the uid's predictions, which every change of them moves (an
// upload, the trim of the oldest, a removal by hand), by any process or instance.
struct CUidState {
    OwnerVerdict verdict = OwnerVerdict::unbound;
    std::uint64_t version = 0;       // 0 before the uid's predictions first changed
    std::optional<std::string> bound; // the hash of the secret bound to the uid, if one is
};

// The predictions a feed carries for one uid, with the version they were read at.
struct CVersionedPredictions {
    std::vector<PredictionRecord> predictions; // the newest `fedPerUid`, oldest first
    std::uint64_t version = 0;
};

// Why this thread's last failed store call failed: the database did not answer in time or
// could not be reached (worth trying again soon), or another error (a full disk, a damaged file).
enum class StoreFailure { none, unavailable, error };
StoreFailure lastStoreFailure();
void noteStoreFailure(StoreFailure failure);

// The time by which the store calls on this thread must be done, for as long as it lives: a
// request's work sets it. A call that would wait past it (for the process's own write lock,
// another process's lock, a pooled connection) gives up in time as unavailable. Without one, a
// call waits as long as its own timeouts allow.
class CStoreDeadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit CStoreDeadline(Clock::time_point by);
    ~CStoreDeadline();
    CStoreDeadline(const CStoreDeadline&) = delete;
    CStoreDeadline& operator=(const CStoreDeadline&) = delete;

    // The deadline on this thread, if any.
    static std::optional<Clock::time_point> Current();
    // `ms`, or what is left before the deadline when that is less (0 once it has passed).
    static int BoundedMs(int ms);

private:
    std::optional<Clock::time_point> previous;
};

// Every operation is safe to call from many threads at once. A write is one transaction: it
// happens whole or not at all, and reports failure (a storage error) by its return value.
class CDrawStore {
public:
    virtual ~CDrawStore() = default;

    // The `drawLimit` newest draws, the newest `fedPerUid` predictions of `uid` (oldest first),
    // the notices, pool and sample flag.
    virtual std::optional<CFeedSnapshot> ReadFeed(std::int32_t uid, int drawLimit) = 0;
    // The newest `fedPerUid` predictions of `uid`, oldest first.
    virtual std::optional<std::vector<PredictionRecord>> Predictions(std::int32_t uid) = 0;
    // The `count` newest draws, newest first.
    virtual std::optional<std::vector<CStoredDraw>> NewestDraws(int count) = 0;
    virtual std::optional<CStoreStatus> Status() = 0;
    virtual std::optional<std::vector<CNotice>> Notices() = 0;

    // Binds `uid` to `secretHash` when no secret is bound to it yet (an empty hash binds
    // nothing), and says what the hash is to the uid.
    virtual std::optional<OwnerVerdict> ClaimUid(std::int32_t uid, const std::string& secretHash) = 0;
    // What `secretHash` is to `uid`; binds nothing.
    virtual std::optional<OwnerVerdict> OwnerOf(std::int32_t uid, const std::string& secretHash) = 0;
    // What `secretHash` is to `uid` and the version of its predictions, in one small read.
    virtual std::optional<CUidState> UidState(std::int32_t uid, const std::string& secretHash) = 0;
    // Predictions(uid) with their version, read in one snapshot.
    virtual std::optional<CVersionedPredictions> VersionedPredictions(std::int32_t uid) = 0;
    // Forgets the secret bound to `uid` (the operator's way out for an owner who lost it); false
    // when none was bound.
    virtual std::optional<bool> UnbindUid(std::int32_t uid) = 0;

    // Stores one upload and drops the uid's oldest predictions beyond `keptPerUid`; `receivedAt`
    // is the server's clock.
    virtual bool AddPredictions(const CUploadForm& form, std::int64_t receivedAt) = 0;

    // Real results: leaves sample mode first (the sample history and its pool go), then adds or
    // improves each row; a row never replaces a stored one of a better source. `pool`, when given,
    // becomes the prize pool unless the pool stored belongs to a later draw day.
    virtual std::optional<CMergeResult> MergeDraws(const std::vector<CStoredDraw>& rows,
                                                   std::optional<CPoolReading> pool) = 0;
    // The pool after the newest stored draw.
    virtual bool SetPrizePool(std::int64_t yuan) = 0;
    virtual std::optional<std::int64_t> AddNotice(const CNotice& notice) = 0; // the new id
    virtual bool RemoveNotice(std::int64_t id) = 0;                           // false when none had it

    // Sample history: Fill only into a store without draws (and marks it as sample data); Extend
    // only while it is sample data. Both answer false when they did nothing.
    virtual bool FillSample(const std::vector<CStoredDraw>& rows, std::int64_t pool) = 0;
    virtual bool ExtendSample(const std::vector<CStoredDraw>& rows, std::int64_t pool) = 0;

    // The published results source the sync fetches (the operator's setting); empty when none.
    virtual std::optional<std::string> SourceUrl() = 0;
    virtual bool SetSourceUrl(const std::string& url) = 0;
    // A sync attempt at `time`; a successful one is also the last success.
    virtual bool NoteSync(std::int64_t time, bool succeeded) = 0;

    // Backtest reports (their JSON, already checked): the one published last is shown.
    virtual bool AddBacktestReport(const std::string& json, std::int64_t publishedAt) = 0;
    // The JSON of the latest report, empty when none was published; nothing on a storage error.
    virtual std::optional<std::string> LatestBacktestReport() = 0;

    // Everything stored, in one consistent snapshot.
    virtual std::optional<CStoreContent> ReadAll() = 0;

    // Set before the store is shared between threads.
    void SetRetention(CPredictionRetention limits) { retention = limits; }
    const CPredictionRetention& Retention() const { return retention; }

    // The version of what every feed shares (draws, pool, notices, the sample flag), kept in the
    // database and moved by every change of it, by any process or instance (the schema's triggers
    // see to that); uploads and sync notes leave it. One small read; nothing on a storage error.
    virtual std::optional<std::uint64_t> SharedVersion() = 0;

    // Counts the changes this process made to what every feed shares, so that a copy of them can
    // tell at once that it is out of date, without asking the database.
    std::uint64_t SharedChanges() const { return sharedChanges.load(); }

protected:
    void SharedDataChanged() { ++sharedChanges; }

    CPredictionRetention retention;

private:
    std::atomic<std::uint64_t> sharedChanges{0};
};
