// The data server's HTTP engine over libmicrohttpd: a few threads, each with its own epoll loop,
// serve every connection, so slow or idle clients cost a socket and a little memory but never a
// thread. On top of the library's own idle timeout it keeps:
// - a deadline for each whole request, counted from the connection's opening or from the previous
//   answer on it (a header dripped one byte at a time is cut there);
// - bounds on the connections open, in all and per client address; each turned-away connection
//   is counted and said in the log, at most one line every few seconds;
// - refusal of ambiguous framing (two Content-Length headers, Transfer-Encoding with
//   Content-Length, a Transfer-Encoding other than chunked): 400, and the connection closes
//   without its body being read, so nothing smuggled behind it is ever answered;
// - one log line per request, its bytes escaped, the query's values left out.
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

    class CImpl;

private:
    std::unique_ptr<CImpl> impl;
};
