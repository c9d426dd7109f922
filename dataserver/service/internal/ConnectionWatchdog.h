// The open connections of the engine and the watchdog over them. It cuts a request not whole by
// its deadline (it shuts the socket down, and the engine thread that owns the connection then
// sees it end and closes it), and it sheds connections when they near the limit:
//
//   open connections        what goes
//   any                     a request not whole 10 s after the connection opened or the
//                           previous answer went out
//   past 3/4 of the limit   a request not whole 2 s after that, plus 1 s for each 500 bytes of
//                           its body received (a minimum data rate)
//   past 7/8 of the limit   idle keep-alive connections, the oldest first
//   all (a new one comes)   the oldest idle connection, else the oldest one whose request
//                           headers are not in (passing over one whose whole request head
//                           already waits unread in its socket); else (every one is working)
//                           the new one is turned away
//
// A connection whose request is whole (its handler runs, or its deferred work) has no deadline.
#pragma once

#include "dataserver/service/HttpMessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

struct MHD_Connection;

// Steady milliseconds, the clock of every deadline.
inline std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A request whose handler deferred its work: its connection stays suspended until the work or
// the deadline answers it, whichever comes first (`state` decides, once).
struct CDeferred {
    MHD_Connection* connection = nullptr;
    CHttpResponse base; // the handler's response, without its work
    CHttpResponse::Work work, fallback;
    std::int64_t deadlineMs = 0;
    std::atomic<int> state{0}; // 0 waiting or running, 1 answered by the work, 2 by the fallback
    CHttpResponse answer;      // written by the one that set `state`
};

// One open connection and the request it is reading now. Touched by the engine thread that owns
// the connection; the atomics also by the watchdog and by an engine thread that sheds it, and
// `phase` and `place` only under the watchdog's registry lock.
struct CConnection {
    enum class Phase { headers, busy, idle };

    int fd = -1;
    std::string peer;
    bool loopback = false;
    std::atomic<std::int64_t> waitSince{0}; // opened, or the previous answer went out
    std::atomic<std::size_t> received{0};   // body bytes of the request so far
    std::atomic<bool> handling{false};      // the request is whole: no deadline
    std::atomic<bool> cut{false};           // shut down by the watchdog or to make room
    std::atomic<const char*> cutWhy{nullptr};
    bool cutLogged = false;
    Phase phase = Phase::headers;
    std::list<CConnection*>::iterator place; // in the list of its phase (headers or idle)

    bool requestSeen = false; // the request line arrived
    bool answered = false;    // a response is queued (and logged)
    bool bodyTooLong = false;
    std::string target;
    std::chrono::steady_clock::time_point start{};
    std::string body;
    std::shared_ptr<CDeferred> job; // while its deferred work runs
};

struct CWatchdogOptions {
    int requestSeconds = 10;
    int pressureSeconds = 2;
    int minBytesPerSecond = 500;
    int total = 0;                 // the limit of open connections; 0: none
    std::function<int()> openNow;  // connections open now
};

class CConnectionWatchdog {
public:
    static constexpr int lookMs = 100; // between two looks

    // Looks ten times a second. `onCut(kind, line)` runs on the watchdog's thread once for every
    // socket it shut down, `onTick` once per look.
    void Start(CWatchdogOptions options, std::function<void(const char* kind, const std::string& line)> onCut,
               std::function<void()> onTick);
    // Returns once the watchdog's thread has ended; nothing is cut after it.
    void Stop();

    // After Remove returns nobody here touches the connection (nor its socket) again.
    void Add(CConnection* connection);
    void Remove(CConnection* connection);
    // The connection is waiting for headers (a request line came), working (its headers are in),
    // or idle between requests.
    void Enter(CConnection* connection, CConnection::Phase phase);
    void EnterIfIdle(CConnection* connection, CConnection::Phase phase); // only from idle

    // All connections are taken and a new one comes: sheds the one that goes first (see the
    // table above). The kind of what went, or null when nothing could go.
    const char* ShedForRoom();

private:
    void Watch();
    void Move(CConnection& c, CConnection::Phase phase); // under registryMutex
    void Cut(CConnection& c, const char* why);           // under registryMutex
    std::int64_t DeadlineOf(const CConnection& c, bool pressure) const;
    // Whether the socket holds a whole request head not read yet (looked at, not taken).
    static bool headWaitsInSocket(int fd);
    static constexpr int maxHeadsPeeked = 64; // a bound on the looks for one new connection

    CWatchdogOptions options;
    std::mutex registryMutex;
    std::unordered_set<CConnection*> connections;
    std::list<CConnection*> waitingHeaders, idle; // each the oldest first

    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool watching = false;
    std::function<void(const char*, const std::string&)> onCut;
    std::function<void()> onTick;
    std::thread thread;
};
