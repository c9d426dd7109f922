// Connections that hold a server's sockets the way an attacker would: some send a request header
// one byte at a time and never finish it, the others send nothing at all. A thread of their own
// keeps them open and opens again every one the server closes, until the object is destroyed.
// They come from many loopback source addresses (127.0.1.1, 127.0.1.2, ...), `perAddress` each,
// so that a server's per-address limits see many clients instead of one.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Raises this process's limit of open files to its hard limit; returns the limit now in force.
inline long raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<long>(limit.rlim_cur);
}

class CSlowClients {
public:
    CSlowClients(int port, int dripping, int idle, int perAddress = 16,
                 std::chrono::milliseconds dripEvery = std::chrono::milliseconds(1000))
        : port(port), perAddress(perAddress > 0 ? perAddress : 1), dripEvery(dripEvery)
    {
        for (int i = 0; i < dripping + idle; ++i)
            clients.push_back({-1, i < dripping, 0, {}});
        for (std::size_t i = 0; i < clients.size(); ++i)
            Connect(i);
        thread = std::thread([this] { Hold(); });
    }
    ~CSlowClients()
    {
        stop = true;
        thread.join();
        for (Client& client : clients)
            if (client.fd >= 0)
                ::close(client.fd);
    }
    CSlowClients(const CSlowClients&) = delete;
    CSlowClients& operator=(const CSlowClients&) = delete;

    // Connections open now (connected or connecting), and how many were opened again after the
    // server closed them.
    int Open() const { return open.load(); }
    long Reopened() const { return reopened.load(); }

private:
    struct Client {
        int fd;
        bool drips;
        std::size_t sent; // bytes of the endless header sent so far
        std::chrono::steady_clock::time_point nextDrip;
    };

    // A header that never ends: the request line, then one long header line.
    static char HeaderByte(std::size_t at)
    {
        static const std::string start = "GET /index.php/Index/list_data14/uid/1 HTTP/1.1\r\nX-Slow: ";
        return at < start.size() ? start[at] : 'a';
    }

    void Connect(std::size_t index)
    {
        Client& client = clients[index];
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        const int reuse = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        const std::uint32_t host = static_cast<std::uint32_t>(index) / static_cast<std::uint32_t>(perAddress);
        source.sin_addr.s_addr = htonl((127u << 24) | ((1 + host / 254 % 250) << 8) | (1 + host % 254));
        ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target); // completes later
        client.fd = fd;
        client.sent = 0;
        client.nextDrip = std::chrono::steady_clock::now() + dripEvery;
        ++open;
    }

    void Drop(std::size_t index)
    {
        ::close(clients[index].fd);
        clients[index].fd = -1;
        --open;
    }

    void Hold()
    {
        std::vector<pollfd> polled(clients.size());
        while (!stop) {
            for (std::size_t i = 0; i < clients.size(); ++i)
                polled[i] = {clients[i].fd, POLLIN, 0};
            ::poll(polled.data(), polled.size(), 100);
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < clients.size() && !stop; ++i) {
                Client& client = clients[i];
                if (client.fd < 0 || (polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char buffer[512];
                    if (client.fd >= 0 && ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
                        continue; // an answer (a refusal); the close comes next
                    if (client.fd >= 0)
                        Drop(i);
                    Connect(i);
                    ++reopened;
                    continue;
                }
                if (client.drips && now >= client.nextDrip) {
                    const char byte = HeaderByte(client.sent);
                    if (::send(client.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                        ++client.sent;
                    client.nextDrip = now + dripEvery;
                }
            }
        }
    }

    const int port;
    const int perAddress;
    const std::chrono::milliseconds dripEvery;
    std::vector<Client> clients;
    std::atomic<bool> stop{false};
    std::atomic<int> open{0};
    std::atomic<long> reopened{0};
    std::thread thread;
};
