// The draw store over one SQLite file in WAL mode: readers never wait for the writer, writes
// from this process are serialised, and a busy timeout covers other processes (an import run
// from the command line while the server is up). Every commit is synced to disk before it
// returns (synchronous = FULL), so an "ok" survives a power loss; a file that fails SQLite's
// quick check at opening is refused rather than served.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

class CSqliteDrawStore : public CDrawStore {
public:
    static constexpr int busyTimeoutMs = 3000;

    // Opens or creates the database and its tables; nothing when that fails or the file is
    // damaged (reason in `problem`).
    static std::unique_ptr<CSqliteDrawStore> Open(const std::string& path, std::string* problem = nullptr);
    ~CSqliteDrawStore() override;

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
    std::optional<std::string> SourceUrl() override;
    bool SetSourceUrl(const std::string& url) override;
    bool NoteSync(std::int64_t time, bool succeeded) override;
    bool AddBacktestReport(const std::string& json, std::int64_t publishedAt) override;
    std::optional<std::string> LatestBacktestReport() override;
    std::optional<CStoreContent> ReadAll() override;
    std::optional<std::uint64_t> SharedVersion() override;

private:
    class CLease;
    explicit CSqliteDrawStore(std::string path);
    sqlite3* Connect(std::string* problem);
    sqlite3* Acquire();
    void Release(sqlite3* db);
    using Body = std::function<bool(sqlite3*)>;
    // Runs body(db) in one transaction on a pooled connection; false when no connection could be
    // had or the transaction failed (it is then rolled back). Writes also wait for their turn
    // (`writing`). The waits for that turn and for another process's lock end by the thread's
    // CStoreDeadline.
    bool InReadTransaction(const char* what, const Body& body);
    bool InWriteTransaction(const char* what, const Body& body);
    bool InSharedWrite(const char* what, const Body& body); // a write of what every feed shares
    bool WalIndexWritable() const;

    std::string path;
    std::mutex idleMutex;
    std::vector<sqlite3*> idle; // open connections not in use; one thread uses one at a time
    // One writer at a time within this process: `writing` while one writes, under `writeMutex`.
    // (A condition variable rather than a timed mutex: the waits end by a deadline, and thread
    // sanitizers do not follow a timed mutex's clocked lock.)
    std::mutex writeMutex;
    std::condition_variable writeDone;
    bool writing = false;
};
