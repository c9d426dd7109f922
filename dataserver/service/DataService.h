// The data server's HTTP side: the feed, the prediction upload, the betting site's order page,
// the donation page and a status page, served by CHttpEngine. One line per request goes to the
// log (standard error unless told).
//
// Uploads are rate-limited per uid (per uid and secret when a secret is sent) and per client
// address (429 with Retry-After beyond the limit); loopback clients are exempt from the
// per-address limit unless told otherwise. An upload's draw must be one of the few draws around
// the newest stored one. A uid is bound to the first owner secret sent with it: uploads with
// another secret (or none) get 403, and its predictions are in a feed asked with its secret only.
// The database's calls run on the engine's workers: past their deadline the answer is 503 with
// Retry-After, and the feed's shared part is served from memory. A feed is sent in pieces: the
// shared part and each uid's predictions are rendered once and held (see CFeedCache and
// CUidBlockCache). A bound uid's feed whose parts were checked within the check interval is
// answered from memory at once; any other asks the database one small read of its uid.
#pragma once

#include "dataserver/service/FeedCache.h"
#include "dataserver/service/HttpEngine.h"
#include "dataserver/service/RateLimiter.h"
#include "dataserver/service/UidBlockCache.h"
#include "dataserver/store/DrawStore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct CDataServiceOptions {
    CHttpEngineOptions http;
    int uploadsPerUidPerMinute = 10;     // 0: no limit
    int uploadsPerAddressPerMinute = 60; // 0: no limit
    bool limitLoopbackUploads = false;   // apply the per-address limit to loopback clients too
    // How often the feed's shared part, and the predictions held for a bound uid, are checked
    // with the database for changes by another process or instance; such a change is served by
    // every instance within about this time, at most twice it (this process's own at once).
    // 0 checks every feed.
    std::int64_t feedCheckMs = CFeedCache::defaultCheckMs;
    CFeedCache::Clock checkClock; // what those checks are timed by; the steady clock unless set
    // What the installations' predictions held ready for their feeds may cost in all; 0 holds
    // none (each feed reads and renders its uid's predictions).
    std::size_t uidCacheBytes = CUidBlockCache::defaultMegabytes << 20;
};

// What serve starts a store without real results with.
struct CStoreStart {
    bool sample = false;                   // the generated sample history (serve --sample)
    std::vector<std::string> historyFiles; // else these published history files are imported
};

class CDataService {
public:
    using Clock = std::function<std::int64_t()>; // seconds since 1970

    // `publicBaseUrl` is how clients reach this server ("http://127.0.0.1:8614"); the sample
    // notice links to its status page.
    CDataService(CDrawStore& store, Clock clock, std::string publicBaseUrl, CDataServiceOptions options = {});
    ~CDataService();
    CDataService(const CDataService&) = delete;
    CDataService& operator=(const CDataService&) = delete;

    // What a store without real results starts with: the published history files, imported
    // (once; a store holding the sample history gives it up for them), or on request the
    // generated sample history, which the feed then marks. A store that holds real results
    // keeps them, and refuses the sample. False when the store cannot be read, or the sample
    // was asked of a store with real results (`problem` says which).
    bool PrepareStore(const CStoreStart& start = CStoreStart(), std::string* problem = nullptr);

    // Binds the listening socket; the port bound (the one chosen when `port` is 0), or -1.
    int Bind(const std::string& host, int port);
    // Serves on a socket that already listens (socket activation); its port, or -1.
    int Adopt(int listeningSocket);
    // Serves until Stop; false when it could not serve. Returns at once after a Stop.
    bool Run();
    // Ends Run, from any thread, also one that calls it before Run has begun; returns once
    // Run has returned.
    void Stop();

    // Adds the sample draws whose draw time has passed, while the store holds sample data.
    void ExtendSample();

    // Whether request lines go to the log (on by default), and where the log goes.
    void SetLogging(bool on);
    void SetLogSink(CHttpEngine::LogSink sink);

    int OpenConnections() const { return engine.OpenConnections(); }
    const CUidBlockCache& UidBlocks() const { return uidBlocks; }
    // Feeds answered from memory alone, without a read of the database.
    std::uint64_t FeedsFromMemory() const { return feedsFromMemory.load(); }

    // Replaces the per-uid or per-address upload limiter (one shared by several servers).
    void SetUidLimiter(std::unique_ptr<CRateLimiter> limiter);
    void SetAddressLimiter(std::unique_ptr<CRateLimiter> limiter);

private:
    // Runs on an engine thread; whatever needs the database it defers to the engine's workers.
    void Route(const CHttpRequest& request, CHttpResponse& response);
    void Feed(const std::string& uidText, const std::string& secret, CHttpResponse& response);
    // The feed from memory alone, on the engine's thread, when the shared part and the uid's
    // entry were found current within the check interval and the uid is bound; false otherwise.
    bool FeedFromMemory(const std::string& uidText, const std::string& secret, CHttpResponse& response);
    std::int64_t CheckNow() const; // milliseconds, for the checks against the database
    void SendFeed(const std::shared_ptr<const CSharedFeed>& shared, std::shared_ptr<const std::string> predictions,
                  CHttpResponse& response);
    // The uid's predictions as the feed carries them, from memory while their version holds;
    // null when the database cannot be read.
    std::shared_ptr<const std::string> PredictionBlock(std::int32_t uid, std::uint64_t version);
    // The feed from memory while the database does not answer: the shared part as last read,
    // its age in the Age header, no predictions; 503 when none was ever read.
    void HeldFeed(const std::string& uidText, CHttpResponse& response);
    void Upload(const CHttpRequest& request, CHttpResponse& response);
    bool Limited(CRateLimiter* limiter, const std::string& key, CHttpResponse& response);
    void Status(CHttpResponse& response);
    void StatusFromMemory(CHttpResponse& response); // 503: what is known without the database
    void Backtest(CHttpResponse& response);
    // Stored draws that are no draw (a damaged row) are left out and logged.
    void LeaveOutBadDraws(CFeedSnapshot& feed);
    bool ImportHistory(const std::vector<std::string>& files, std::string& why);

    CDrawStore& store;
    Clock clock;
    std::string publicBaseUrl;
    CDataServiceOptions options;
    CFeedCache feedCache;
    CUidBlockCache uidBlocks;
    CHttpEngine engine;
    std::unique_ptr<CRateLimiter> uidLimiter, addressLimiter;
    std::mutex sinkMutex;
    CHttpEngine::LogSink sink;
    bool logging = true;
    std::mutex runMutex;
    std::condition_variable runWake;
    bool stopRequested = false;
    int runState = 0; // 0 before Run, 1 inside it, 2 after it
    std::mutex sampleMutex;
    std::atomic<std::int64_t> nextSampleDue{0}; // no sample work before this time
    std::atomic<std::uint64_t> feedsFromMemory{0};
};
