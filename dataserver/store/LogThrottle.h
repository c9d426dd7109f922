// At most one log line of a kind per interval: a flood of the same event (connections cut at
// their deadline, a database that cannot be reached) gives one line a second that says how many
// like it were left out, instead of hundreds. Kinds are short texts (a few fixed ones, or one per
// stored row); the count of each kind is kept until its next line. Safe to use from many threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class CLogThrottle {
public:
    static constexpr std::int64_t defaultIntervalMs = 1000;

    explicit CLogThrottle(std::int64_t intervalMs = defaultIntervalMs);

    // Counts one event of `kind` at `nowMs` (a clock that never goes back). True when its line
    // may go out now; `leftOut` then gets how many of the kind were held back since the last one.
    bool Admit(const std::string& kind, std::int64_t nowMs, long* leftOut);
    bool AdmitNow(const std::string& kind, long* leftOut); // at the steady clock's now

private:
    struct CKind {
        std::int64_t lastMs = 0;
        long held = 0;
        bool seen = false;
    };
    static constexpr std::size_t maxKinds = 1024;
    const std::int64_t intervalMs;
    std::mutex mutex;
    std::unordered_map<std::string, CKind> kinds;
};

// `line` with the count of held-back lines appended when there were any.
std::string withLeftOut(const std::string& line, long leftOut);

// Writes "quorvel-dataserver: <line>" to standard error through one process-wide throttle: for
// the stores' and the sync's own lines, which have no log sink of their own.
void logThrottled(const std::string& kind, const std::string& line);
