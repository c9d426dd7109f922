// The draw store over a PostgreSQL database shared by any number of server instances and
// operator commands. Each process keeps a bounded pool of connections; a write is one
// transaction (retried when the server reports a deadlock or a serialisation failure), a feed is
// read in one repeatable-read snapshot, and whatever must happen once across all instances (the
// schema migration, filling and extending the sample history) takes an advisory lock.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPgConnection;

// What a copy of a whole store into this one did.
struct CCopyReport {
    int drawsAdded = 0;
    int drawsUpdated = 0;
    int drawsKept = 0; // already stored, the same or from a better source
    int predictionsCopied = 0;
    int noticesCopied = 0;
    bool sampleSkipped = false; // the source held only sample draws and this store holds draws
};

class CPostgresDrawStore : public CDrawStore {
public:
    static constexpr int defaultConnections = 16;
    // How long a request waits for one of the connections when all are in use.
    static constexpr int acquireWaitMs = 3000;

    // Connects, then creates or migrates the schema; nothing when that fails (the reason in
    // `problem`, without the password). At most `connections` connections are open at once.
    static std::unique_ptr<CPostgresDrawStore>
    Open(const std::string& uri, int connections = defaultConnections, std::string* problem = nullptr);
    ~CPostgresDrawStore() override;

    std::optional<CFeedSnapshot> ReadFeed(std::int32_t uid, int drawLimit) override;
    std::optional<std::vector<PredictionRecord>> Predictions(std::int32_t uid) override;
    std::optional<std::vector<CStoredDraw>> NewestDraws(int count) override;
    std::optional<CStoreStatus> Status() override;
    std::optional<std::vector<CNotice>> Notices() override;
    std::optional<OwnerVerdict> ClaimUid(std::int32_t uid, const std::string& secretHash) override;
    std::optional<OwnerVerdict> OwnerOf(std::int32_t uid, const std::string& secretHash) override;
    std::optional<CUidState> UidState(std::int32_t uid, const std::string& secretHash) override;
    std::optional<CVersionedPredictions> VersionedPredictions(std::int32_t uid) override;
    std::optional<bool> UnbindUid(std::int32_t uid) override;
    bool AddPredictions(const CUploadForm& form, std::int64_t receivedAt) override;
    std::optional<CMergeResult> MergeDraws(const std::vector<CStoredDraw>& rows,
                                           std::optional<CPoolReading> pool) override;
    bool SetPrizePool(std::int64_t yuan) override;
    std::optional<std::int64_t> AddNotice(const CNotice& notice) override;
    bool RemoveNotice(std::int64_t id) override;
    bool FillSample(const std::vector<CStoredDraw>& rows, std::int64_t pool) override;
    bool ExtendSample(const std::vector<CStoredDraw>& rows, std::int64_t pool) override;
    std::optional<CStoreContent> ReadAll() override;
    std::optional<std::string> SourceUrl() override;
    bool SetSourceUrl(const std::string& url) override;
    bool NoteSync(std::int64_t time, bool succeeded) override;
    bool AddBacktestReport(const std::string& json, std::int64_t publishedAt) override;
    std::optional<std::string> LatestBacktestReport() override;
    std::optional<std::uint64_t> SharedVersion() override;

    // Copies `content` in, in one transaction: draws merged by source rank, predictions and
    // notices by their ids (again the same copy changes nothing), the pool unless a later one is
    // stored. Refused (nothing copied, the reason in `problem`) when an id holds something else.
    std::optional<CCopyReport> CopyIn(const CStoreContent& content, std::string* problem);

    // The connection URI it was opened with (it may hold a password: never to be shown).
    const std::string& Uri() const { return uri; }

private:
    class CLease;
    CPostgresDrawStore(std::string uri, int connections);
    std::unique_ptr<CPgConnection> Acquire();
    void Release(std::unique_ptr<CPgConnection> conn);
    using Body = std::function<bool(CPgConnection&)>;
    // Runs body on a pooled connection in one transaction begun by `begin`; commits when it
    // answers true, rolls back when it answers false or throws. A deadlock or serialisation
    // failure runs it again (so it must reset what it fills); false on any failure.
    bool InTransaction(const char* begin, const char* what, const Body& body);
    bool InReadTransaction(const char* what, const Body& body); // one read-only snapshot
    bool InWriteTransaction(const char* what, const Body& body);
    bool InSharedWrite(const char* what, const Body& body); // a write of what every feed shares

    std::string uri;
    int limit;
    std::mutex poolMutex;
    std::condition_variable poolFreed;
    std::vector<std::unique_ptr<CPgConnection>> idle;
    int open = 0; // connections open, idle or leased
};
