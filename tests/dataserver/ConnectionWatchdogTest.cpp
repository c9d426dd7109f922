// Which connection goes to make room for a new one: the oldest whose request headers are not in,
// but never one whose whole request head already waits unread in its socket (its engine thread
// has not come to it yet; under a storm of reconnections it would otherwise be the next to go).
#include "dataserver/service/internal/ConnectionWatchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection in the watchdog's list, its socket holding `pending` from the client's end.
struct CPendingConnection {
    explicit CPendingConnection(const std::string& pending)
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        connection.fd = ends[0];
        EXPECT_EQ(::send(ends[1], pending.data(), pending.size(), MSG_NOSIGNAL), static_cast<ssize_t>(pending.size()));
    }
    ~CPendingConnection()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    int ends[2] = {-1, -1};
    CConnection connection;
};

const std::string wholeHead = "GET /index.php/Index/list_data14/uid/1 HTTP/1.1\r\nHost: t\r\n\r\n";
const std::string partHead = "GET / HTTP/1.1\r\nHost: t\r\n";

TEST(ConnectionWatchdog, MakingRoomPassesOverAConnectionWhoseWholeRequestWaitsInItsSocket)
{
    const struct {
        const char* what;
        std::vector<std::string> pending; // the oldest first
        int goes;                         // -1: none
    } cases[] = {
        {"the oldest is slow", {partHead, wholeHead, partHead}, 0},
        {"the oldest is about to be served", {wholeHead, partHead, partHead}, 1},
        {"the oldest sent nothing yet", {"", wholeHead}, 0},
        {"every one is about to be served", {wholeHead, wholeHead}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CConnectionWatchdog watchdog;
        std::vector<std::unique_ptr<CPendingConnection>> open;
        for (const std::string& pending : c.pending) {
            open.push_back(std::make_unique<CPendingConnection>(pending));
            watchdog.Add(&open.back()->connection);
        }
        const char* kind = watchdog.ShedForRoom();
        EXPECT_EQ(kind != nullptr, c.goes >= 0);
        for (int i = 0; i < static_cast<int>(open.size()); ++i)
            EXPECT_EQ(open[i]->connection.cut.load(), i == c.goes) << "connection " << i;
        for (auto& p : open)
            watchdog.Remove(&p->connection);
    }
}

} // namespace
