// The data server's HTTP engine over libmicrohttpd: a few threads, each with its own epoll loop,
// serve every connection, so slow or idle clients cost a socket and a little memory but never a
// thread. On top of the library's own idle timeout it keeps:
// - a deadline for each whole request, counted from the connection's opening or from the previous
//   answer on it (a header dripped one byte at a time is cut there);
// - bounds on the connections open, in all and per client address; when all are taken, a new
//   connection takes the place of the one that costs most and gives least: an idle keep-alive
//   connection (the oldest first), else one that has not sent its request headers yet (the
//   oldest first); only when there is none of those is the new one turned away;
// - past three quarters of the limit, a request's headers must be in within a short deadline
//   (2 s), its body must come at a minimum rate, and idle connections go while more than seven
//   eighths are open, so that a client that sends a whole request promptly is served;
// - work that waits on the database (the handler's deferred work) runs on a bounded pool of
//   workers with a deadline, past which the request gets the handler's fallback or 503;
// - refusal of ambiguous framing (two Content-Length headers, Transfer-Encoding with
//   Content-Length, a Transfer-Encoding other than chunked): 400, and of any chunked body: 411
//   (the library's own chunk parsing waits on a size of 2^64 - 1 and fails on a long chunk
//   extension); the connection closes without the body being read, so nothing smuggled behind
//   it is ever answered;
// - one log line per request, its bytes escaped, the query's values left out; every other kind
//   of line (refusals, cuts, the library's own messages) at most once a second with a count.
// Pipelined requests are answered one after another, in order.
#pragma once

#include "dataserver/service/HttpMessage.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct CHttpEngineOptions {
    int threads = 8;                  // event loops, each serving many connections
    int maxConnections = 4096;        // open at once; 0: no limit of ours
    int connectionsPerAddress = 64;   // open at once from one client address; 0: no limit
    bool limitLoopback = false;       // apply the per-address limit to loopback clients too
    int idleSeconds = 5;              // a connection that sends nothing for this long is closed
    int requestSeconds = 10;          // a request must be whole this long after the connection
                                      // opened or the previous answer went out
    std::size_t maxBodyBytes = 65536; // a longer body is read and dropped, then refused (400)
    // Past three quarters of maxConnections: a request must be whole this long after the
    // connection opened or the previous answer went out, plus one second for every
    // `minBytesPerSecond` bytes of its body received.
    int pressureSeconds = 2;
    int minBytesPerSecond = 500;
    int workers = 16;           // threads that run deferred work (the database's)
    int queuedWork = 1024;      // deferred requests that may wait for a worker; more get 503
    int workMs = 6000;          // deferred work not done by then is answered by its fallback
    int retryAfterSeconds = 5;  // said with a 503
};

class CHttpEngine {
public:
    using Handler = std::function<void(const CHttpRequest&, CHttpResponse&)>;
    using LogSink = std::function<void(const std::string& line)>; // one line, without its newline

    // The handler runs on the engine's threads, several at once; an exception it throws becomes
    // a 500. Nothing is served before Start.
    CHttpEngine(CHttpEngineOptions options, Handler handler);
    ~CHttpEngine();
    CHttpEngine(const CHttpEngine&) = delete;
    CHttpEngine& operator=(const CHttpEngine&) = delete;

    // Creates the listening socket (SO_REUSEADDR, not SO_REUSEPORT, so a second server on the
    // same port fails instead of sharing it); the port bound (a free one for port 0), or -1.
    int Listen(const std::string& host, int port);
    // Serves on a socket that already listens (handed over by a service manager); takes it
    // over. Its port, or -1 when it is not a listening TCP socket.
    int Adopt(int listeningSocket);

    // Begins serving on the engine's own threads; false without a socket or when the library
    // cannot start. Stop ends it and closes every connection; both may be called again safely.
    bool Start();
    void Stop();

    // Where log lines go (unless told, standard error, written by a thread of their own so that
    // no request waits on it); an empty sink logs nothing.
    void SetLogSink(LogSink sink);

    int OpenConnections() const;

    // Logs one line of `kind` (a fixed text) through the engine's sink, at most one a second per
    // kind with a count of those left out.
    void LogThrottled(const std::string& kind, const std::string& line);

    class CImpl;

private:
    std::unique_ptr<CImpl> impl;
};
