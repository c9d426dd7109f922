// Socket activation: the address of a handed-over socket, a process that was not activated,
// and the real server started on demand by systemd-socket-activate on the first connection.
#include "dataserver/service/SocketActivation.h"

#include "tests/support/ChildProcess.h"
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

const char* const kActivate = "/usr/bin/systemd-socket-activate";

// A socket listening on `host` (an IPv4 or IPv6 literal) at a free port; -1 when the machine
// has no such address.
int listeningOn(const char* host)
{
    // A colon occurs in IPv6 literals but not in IPv4 ones, so it is enough to choose the address
    // family.
    const bool v6 = std::string(host).find(':') != std::string::npos;
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    // Large enough for either family. The zeroing matters too: the port stays 0, which makes
    // bind() pick a free one.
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
    // The descriptor is tested first, so bind() and listen() are not tried on a failed socket. If
    // one of them fails, the socket is closed before -1 is returned, and the caller has nothing to
    // clean up.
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
    // The socket was bound to port 0, so only the kernel knows the real port. It comes back in
    // network byte order, hence ntohs().
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

TEST(SocketActivation, BaseUrlOfAHandedOverSocket)
{
    // Each expected name ends with the colon before the port, which is appended once the socket is
    // bound and its port is known.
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
    // A descriptor that is no socket gives an empty address, not an exception.
    EXPECT_EQ(socketBaseUrl(-1), "");
}

TEST(SocketActivation, AProcessStartedOtherwiseHasNoSocket)
{
    // The test runner may itself have been started with these variables set, and they would be
    // inherited here.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    const CActivatedSocket none = activatedSocket();
    EXPECT_EQ(none.fd, -1);
    // Not being activated is a normal way to start, so it is told apart from a faulty handover by
    // the empty problem text.
    EXPECT_EQ(none.problem, "");
}

class OnDemand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() also keeps the test body from running, so the tests can rely on the
        // program being there.
        if (access(kActivate, X_OK) != 0) {
            GTEST_SKIP() << "systemd-socket-activate (package systemd) is not installed";
        }
        port = freeClosedPort();
        ASSERT_GT(port, 0);
    }

    // systemd-socket-activate listening on `ports`, starting the data server on a connection.
    std::unique_ptr<CChildProcess> Activate(const std::vector<int>& ports)
    {
        // The activator's own options come first, one --listen for each port, then the command it
        // is to start. Two ports thus mean two sockets handed to one server.
        std::vector<std::string> argv{kActivate};
        for (int p : ports) {
            argv.push_back("--listen=127.0.0.1:" + std::to_string(p));
        }
        // The server's own address options are overruled by the socket it is handed.
        argv.insert(argv.end(), {QUORVEL_BIN_DIR "/quorvel-dataserver", "--listen", "127.0.0.1", "--port",
                                 std::to_string(freeClosedPort()), "--database", folder.File("db.sqlite3")});
        auto activator = std::make_unique<CChildProcess>(argv);
        // The sockets are opened in the order given, so the line for the last port means that all
        // are listening. The list must not be empty. The check below is an EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        const std::string ready = "Listening on 127.0.0.1:" + std::to_string(ports.back());
        EXPECT_TRUE(activator->WaitForError(ready, 30s)) << activator->ErrorText();
        return activator;
    }

    // A member of the fixture, so the folder with the database outlives the activator, which is a
    // local variable of each test body.
    CTempFolder folder;
    int port = 0;
};

TEST_F(OnDemand, TheFirstFeedRequestStartsTheServerOnTheHandedOverSocket)
{
    auto server = Activate({port});
    // The activator names the program in its error output only when it starts it, so the missing
    // name shows that it is still waiting.
    EXPECT_EQ(server->ErrorText().find("quorvel-dataserver"), std::string::npos)
        << "nothing runs before a client";

    httplib::Client client("127.0.0.1", port);
    // The activator's socket takes the connection at once, but the answer has to wait until the
    // server has started, so the read limit is generous.
    client.set_read_timeout(60, 0);
    client.set_connection_timeout(30, 0);
    const auto feed = client.Get("/index.php/Index/list_data14/uid/7");
    ASSERT_TRUE(feed) << server->ErrorText();
    EXPECT_EQ(feed->status, 200);
    EXPECT_NE(feed->body.find("<xml>"), std::string::npos);
    EXPECT_TRUE(server->WaitForError(
        "quorvel-dataserver: serving on the socket handed over (http://127.0.0.1:" + std::to_string(port) +
            ")",
        10s))
        << server->ErrorText();

    // It stays and serves the next client on the same socket.
    const auto again = client.Get("/index.php/Index/list_data14/uid/8");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);

    // The activator replaces itself with the server and keeps its process id, so the signal
    // reaches the server and the exit code below is the server's own.
    kill(server->Pid(), SIGTERM);
    const auto code = server->WaitForExit(30s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << server->ErrorText();
}

TEST_F(OnDemand, MoreThanOneSocketIsRefusedPlainly)
{
    const int second = freeClosedPort();
    ASSERT_GT(second, 0);
    // A connection on the first port is enough to start the server, which is then handed both
    // sockets.
    auto server = Activate({port, second});
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5, 0);
    client.Get("/index.php/Index/list_data14/uid/7"); // wakes it; no answer expected
    const auto code = server->WaitForExit(30s);
    ASSERT_TRUE(code) << "the server kept running on sockets it cannot serve";
    EXPECT_EQ(*code, 1);
    EXPECT_NE(server->ErrorText().find("2 sockets were handed over"), std::string::npos)
        << server->ErrorText();
}

} // namespace
