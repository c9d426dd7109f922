// The engine's log: every line stamped with the local time and handed to one sink, request
// targets as they may be logged, and summary lines for events that may come in floods (shed
// connections, cut requests), at most one line per kind every few seconds.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// The request target for the log, as sent, with the query's values left out (they may hold a
// user's numbers) and every byte outside printable ASCII escaped.
std::string loggedTarget(std::string_view target);

class CEngineLog {
public:
    using Sink = std::function<void(const std::string& line)>; // one line, without its newline

    // One kind of flooding event: when its last line was written and how many came since.
    struct CKind {
        std::chrono::steady_clock::time_point last{};
        long since = 0;
    };

    explicit CEngineLog(Sink sink) : sink(std::move(sink)) {}

    // An empty sink logs nothing. Safe from any thread, as are the others.
    void SetSink(Sink newSink);
    void Log(const std::string& line);
    // Counts one event of `kind` and logs `what` with the count when its last line is long
    // enough ago.
    void Throttled(CKind& kind, const std::string& what);

private:
    std::mutex sinkMutex;
    Sink sink;
    std::mutex throttleMutex; // guards every CKind given to Throttled
};
