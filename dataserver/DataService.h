// The data server's HTTP side (cpp-httplib): the feed, the prediction upload, the betting
// site's order page, the donation page and a status page. One line per request goes to
// standard error.
#pragma once

#include "dataserver/DrawStore.h"
#include "dataserver/SharedFeedCache.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

class CDataService {
public:
    using Clock = std::function<std::int64_t()>; // seconds since 1970

    // `publicBaseUrl` is how clients reach this server ("http://127.0.0.1:8614"); the sample
    // notice links to its status page. `threads` bounds the connections served at once.
    CDataService(CDrawStore& store, Clock clock, std::string publicBaseUrl, int threads = 64);
    ~CDataService();
    CDataService(const CDataService&) = delete;
    CDataService& operator=(const CDataService&) = delete;

    // A store without draws gets the sample history; false when the store cannot be read.
    bool PrepareStore();

    // Binds the listening socket; the port bound (the one chosen when `port` is 0), or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop; false when it could not serve. Returns at once after a Stop.
    bool Run();
    // Ends Run, from any thread, also one that calls it before Run has begun; returns once
    // Run has returned.
    void Stop();

    // Adds the sample draws whose draw time has passed, while the store holds sample data.
    void ExtendSample();

    // Whether request lines go to standard error (on by default).
    void SetLogging(bool on) { logging = on; }

private:
    void Routes();
    void Feed(const httplib::Request& request, httplib::Response& response);
    void Upload(const httplib::Request& request, httplib::Response& response);
    void Status(httplib::Response& response);
    void Log(const httplib::Request& request, const httplib::Response& response) const;

    CDrawStore& store;
    Clock clock;
    std::string publicBaseUrl;
    CSharedFeedCache feedCache; // the feed's part for every user; only predictions are read per request
    std::unique_ptr<httplib::Server> server;
    std::atomic<bool> logging{true};
    std::atomic<bool> stopRequested{false};
    std::atomic<int> runState{0}; // 0 before Run, 1 inside it, 2 after it
    int listenSocket = -1;
    std::mutex sampleMutex;
    std::atomic<std::int64_t> nextSampleDue{0}; // no sample work before this time
};
