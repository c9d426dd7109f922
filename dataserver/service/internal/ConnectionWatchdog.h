// The open connections of the engine and the watchdog that cuts a request not whole by its
// deadline: it shuts the socket down, and the engine thread that owns the connection then sees it
// end and closes it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

// Steady milliseconds, the clock of every deadline.
inline std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One open connection and the request it is reading now. Touched by the engine thread that owns
// the connection; `deadline` and `cut` also by the watchdog, under its registry's lock.
struct CConnection {
    int fd = -1;
    std::string peer;
    bool loopback = false;
    std::atomic<std::int64_t> deadline{0}; // steady milliseconds
    std::atomic<bool> cut{false};          // shut down at its deadline
    bool cutLogged = false;

    bool requestSeen = false; // the request line arrived
    bool answered = false;    // a response is queued (and logged)
    bool bodyTooLong = false;
    std::string target;
    std::chrono::steady_clock::time_point start{};
    std::string body;
};

class CConnectionWatchdog {
public:
    // Looks about five times a second; `onCut` runs on the watchdog's thread once for every
    // socket it shut down.
    void Start(std::function<void()> onCut);
    // Returns once the watchdog's thread has ended; nothing is cut after it.
    void Stop();

    // After Remove returns the watchdog never touches the connection (nor its socket) again.
    void Add(CConnection* connection);
    void Remove(CConnection* connection);

private:
    void Watch();

    std::mutex registryMutex;
    std::unordered_set<CConnection*> connections;

    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool watching = false;
    std::function<void()> onCut;
    std::thread thread;
};
