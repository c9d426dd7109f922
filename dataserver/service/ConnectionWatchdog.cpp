/*
 * Runs a thread that cuts connections whose request is not whole by its deadline and, near the
 * connection limit, closes idle ones; ShedForRoom cuts one at once when room is needed.
 * Connections waiting for headers or idle also stand in a list for their phase, oldest in front,
 * which decides who goes first. registryMutex guards the lists and phases, watchMutex the running
 * state; the watch thread takes them in that order reversed, watchMutex first. A cut connection
 * stays registered until Remove.
 */
#include "dataserver/service/internal/ConnectionWatchdog.h"

#include <sys/socket.h>

#include <algorithm>
#include <string_view>

namespace {

// Cut keeps only the pointer to its reason, which string literals allow since they last for the
// whole run.
constexpr const char* idleShed = "closed to make room: idle";
constexpr const char* slowShed = "closed to make room: its request headers were not in";
constexpr const char* cutUsual = "cut at its deadline: not whole in time";
constexpr const char* cutShort = "cut: not whole within the short deadline while connections are near the limit";

} // namespace

// The options and callbacks are in place before the thread starts, so its first round already
// finds them.
void CConnectionWatchdog::Start(CWatchdogOptions watchOptions,
                                std::function<void(const char*, const std::string&)> cutCallback,
                                std::function<void()> tickCallback)
{
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        watching = true;
        options = std::move(watchOptions);
        onCut = std::move(cutCallback);
        onTick = std::move(tickCallback);
    }
    thread = std::thread([this] { Watch(); });
}

void CConnectionWatchdog::Stop()
{
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        // Changed under the lock so that the thread cannot miss the wake-up between testing the
        // flag and starting to wait. The lock is released before the join, as the thread needs it
        // to finish.
        watching = false;
    }
    watchWake.notify_all();
    if (thread.joinable())
        thread.join();
}

void CConnectionWatchdog::Add(CConnection* connection)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    connections.insert(connection);
    connection->phase = CConnection::Phase::headers;
    // `place` remembers the position in the list, so Move can take the connection out without a
    // search.
    connection->place = waitingHeaders.insert(waitingHeaders.end(), connection);
}

void CConnectionWatchdog::Remove(CConnection* connection)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    // Going to busy takes the connection off its list; otherwise the list would keep a pointer to
    // a connection that is gone.
    Move(*connection, CConnection::Phase::busy);
    connections.erase(connection);
}

void CConnectionWatchdog::Enter(CConnection* connection, CConnection::Phase phase)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    // A cut connection must not return to a list, where it could be picked again.
    if (!connection->cut)
        Move(*connection, phase);
}

void CConnectionWatchdog::EnterIfIdle(CConnection* connection, CConnection::Phase phase)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    // Test and move happen under one lock, so a connection that has left idle meanwhile keeps its
    // newer phase.
    if (!connection->cut && connection->phase == CConnection::Phase::idle)
        Move(*connection, phase);
}

// The caller holds registryMutex. `place` is valid only in the headers and idle phases, and
// entering the same phase again puts the connection at the back, as the newest.
void CConnectionWatchdog::Move(CConnection& c, CConnection::Phase phase)
{
    if (c.phase == CConnection::Phase::headers)
        waitingHeaders.erase(c.place);
    else if (c.phase == CConnection::Phase::idle)
        idle.erase(c.place);
    c.phase = phase;
    if (phase == CConnection::Phase::headers)
        c.place = waitingHeaders.insert(waitingHeaders.end(), &c);
    else if (phase == CConnection::Phase::idle)
        c.place = idle.insert(idle.end(), &c);
}

// It leaves its phase's list, so it is never picked twice.
void CConnectionWatchdog::Cut(CConnection& c, const char* why)
{
    // The socket is shut down, not closed: a closed descriptor number could be given out again
    // while the connection still uses it.
    c.cutWhy = why;
    c.cut = true;
    Move(c, CConnection::Phase::busy);
    ::shutdown(c.fd, SHUT_RDWR);
}

const char* CConnectionWatchdog::ShedForRoom()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    if (!idle.empty()) {
        Cut(*idle.front(), idleShed);
        return idleShed;
    }
    // However young the oldest is: a minimum age would let an attacker who reconnects at once keep
    // every connection younger than it, and so keep out everyone else. A new connection is the
    // last to go, and a client's request follows its connection at once. One whose whole request
    // head already waits in its socket is about to be served, not slow: under a storm of
    // reconnections it could otherwise become the oldest before its engine thread reads it.
    int looked = 0;
    for (auto it = waitingHeaders.begin(); it != waitingHeaders.end(); ++it) {
        // Limits the peeking done under the lock. If maxHeadsPeeked were 2 and the two oldest had
        // whole heads waiting, the third would be cut without a look.
        if (++looked <= maxHeadsPeeked && headWaitsInSocket((*it)->fd))
            continue;
        Cut(**it, slowShed);
        return slowShed;
    }
    return nullptr;
}

bool CConnectionWatchdog::headWaitsInSocket(int fd)
{
    char head[4096];
    // Peeking leaves the bytes for the real reader, and MSG_DONTWAIT keeps this from blocking. A
    // head whose blank line lies beyond the first 4096 bytes counts as not in.
    const ssize_t got = ::recv(fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 && std::string_view(head, static_cast<std::size_t>(got)).find("\r\n\r\n") != std::string_view::npos;
}

std::int64_t CConnectionWatchdog::DeadlineOf(const CConnection& c, bool pressure) const
{
    const std::int64_t since = c.waitSince.load();
    const std::int64_t usual = since + options.requestSeconds * 1000LL;
    if (!pressure)
        return usual;
    // Under pressure the bytes received buy time, but never beyond the usual deadline. With 30 s
    // usual, 5 s under pressure, 1000 bytes a second and 10000 bytes in, the deadline is 5 + 10 =
    // 15 s; 30000 bytes would give 35 s and are held to 30. The least rate of 1 avoids dividing by
    // zero.
    const std::int64_t rate = std::max(options.minBytesPerSecond, 1);
    const std::int64_t earned = static_cast<std::int64_t>(c.received.load()) * 1000 / rate;
    return std::min<std::int64_t>(usual, since + options.pressureSeconds * 1000LL + earned);
}

void CConnectionWatchdog::Watch()
{
    std::unique_lock<std::mutex> lock(watchMutex);
    while (watching) {
        // The wait releases watchMutex; the rest of the round holds it, so a callback that called
        // Stop would block itself. After a wake-up by Stop one more round runs before the flag is
        // tested.
        watchWake.wait_for(lock, std::chrono::milliseconds(lookMs));
        const std::int64_t now = steadyMilliseconds();
        const int total = options.total;
        const int open = total > 0 && options.openNow ? options.openNow() : 0;
        // Pressure starts above three quarters of the limit: of 100, 76 open connections are
        // pressure and 75 are not.
        const bool pressure = total > 0 && open * 4 > total * 3;
        int cut = 0, shed = 0;
        {
            std::lock_guard<std::mutex> registry(registryMutex);
            // Cut changes the phase lists but not `connections`, so this loop may go on after it.
            // Connections being handled have no deadline here.
            for (CConnection* c : connections)
                if (!c->cut && !c->handling && c->fd >= 0 && now > DeadlineOf(*c, pressure)) {
                    Cut(*c, pressure ? cutShort : cutUsual);
                    ++cut;
                }
            // Closes idle connections down to seven eighths of the limit. With a limit of 100, 95
            // open and 3 just cut, 95 - 3 - 87 leaves up to 5 to close; the cut ones are
            // subtracted because `open` was read before them.
            for (int excess = total > 0 ? open - cut - total * 7 / 8 : 0; excess > 0 && !idle.empty();
                 --excess, ++shed)
                Cut(*idle.front(), idleShed);
        }
        // Reported after registryMutex is released, so the callbacks do not hold up threads that
        // register or move connections.
        if (cut > 0)
            onCut("cut", "closing connections whose request was not whole within " +
                             (pressure ? std::to_string(options.pressureSeconds) + " s (" + std::to_string(open) +
                                             " connections open, the limit is " + std::to_string(total) + ")"
                                       : std::to_string(options.requestSeconds) + " s"));
        if (shed > 0)
            onCut("shed idle", "connections near the limit of " + std::to_string(total) +
                                   ": closing idle ones, the oldest first");
        if (onTick)
            onTick();
    }
}
