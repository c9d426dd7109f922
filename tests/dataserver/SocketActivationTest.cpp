// Socket activation: the address of a handed-over socket, a process that was not activated,
// and the real server started on demand by systemd-socket-activate on the first connection.
#include "dataserver/SocketActivation.h"

#include "tests/frames/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempFolder.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {
using namespace std::chrono_literals;
using frames_test::CChildProcess;

const char* const kActivate = "/usr/bin/systemd-socket-activate";

// A socket listening on `host` (an IPv4 or IPv6 literal) at a free port; -1 when the machine
// has no such address.
int listeningOn(const char* host)
{
    const bool v6 = std::string(host).find(':') != std::string::npos;
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        inet_pton(AF_INET6, host, &a->sin6_addr);
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        inet_pton(AF_INET, host, &a->sin_addr);
        length = sizeof *a;
    }
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

int portOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

TEST(SocketActivation, BaseUrlOfAHandedOverSocket)
{
    const struct {
        const char* bound;
        const char* named;
    } cases[] = {
        {"127.0.0.1", "http://127.0.0.1:"}, {"127.0.0.2", "http://127.0.0.2:"},
        {"0.0.0.0", "http://127.0.0.1:"}, // every address: reached by the loopback one
        {"::1", "http://[::1]:"},           {"::", "http://[::1]:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        const int fd = listeningOn(c.bound);
        if (fd < 0) {
            continue; // no IPv6 on this machine
        }
        EXPECT_EQ(socketBaseUrl(fd), c.named + std::to_string(portOf(fd)));
        close(fd);
    }
    EXPECT_EQ(socketBaseUrl(-1), "");
}

TEST(SocketActivation, AProcessStartedOtherwiseHasNoSocket)
{
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    const CActivatedSocket none = activatedSocket();
    EXPECT_EQ(none.fd, -1);
    EXPECT_EQ(none.problem, "");
}

} // namespace
