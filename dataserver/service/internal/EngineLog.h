// The engine's log: every line stamped with the local time and handed to one sink, request
// targets as they may be logged, and summary lines for events that may come in floods (shed
// connections, cut requests, refusals), at most one line per kind every second.
#pragma once

#include "dataserver/store/LogThrottle.h"

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

// The request target for the log, as sent, with the query's values left out (they may hold a
// user's numbers) and every byte outside printable ASCII escaped.
std::string loggedTarget(std::string_view target);

class CEngineLog {
public:
    using Sink = std::function<void(const std::string& line)>; // one line, without its newline

    explicit CEngineLog(Sink sink) : sink(std::move(sink)) {}

    // An empty sink logs nothing. Safe from any thread, as are the others.
    void SetSink(Sink newSink);
    void Log(const std::string& line);
    // Logs `line` unless a line of `kind` (a fixed text) went out less than a second ago; the
    // next one that goes out says how many were left out.
    void Throttled(const std::string& kind, const std::string& line);

private:
    std::shared_mutex sinkMutex; // lines go out side by side; a new sink waits for them
    Sink sink;
    CLogThrottle throttle;
};
