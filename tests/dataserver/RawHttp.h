// Bytes sent over a plain socket, as an attacker sends them, and the answers read back.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A connected socket to 127.0.0.1:port from `source` (a loopback address); -1 when it fails.
inline int rawConnect(int port, const char* source = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the server closes the connection or `wait` passes without a byte arriving.
// `closed` tells which of the two ended it.
inline std::string rawRead(int fd, std::chrono::milliseconds wait, bool* closed = nullptr)
{
    std::string out;
    char buffer[65536];
    if (closed)
        *closed = false;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0)
            return out;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            if (closed)
                *closed = true;
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// What arrives first within `wait`: empty when nothing does or the server closed the connection.
inline std::string rawReadSome(int fd, std::chrono::milliseconds wait)
{
    char buffer[65536];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0)
        return {};
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// Sends `bytes` on a new connection and reads what comes back.
inline std::string rawExchange(int port, const std::string& bytes,
                               std::chrono::milliseconds wait = std::chrono::milliseconds(2000),
                               const char* source = "127.0.0.1")
{
    const int fd = rawConnect(port, source);
    if (fd < 0)
        return {};
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string answer = rawRead(fd, wait);
    ::close(fd);
    return answer;
}

// The status codes of the responses in `text`, in order (each skipped by its Content-Length).
inline std::vector<int> responseStatuses(const std::string& text)
{
    std::vector<int> statuses;
    std::size_t at = 0;
    while (text.compare(at, 7, "HTTP/1.") == 0 && at + 12 <= text.size()) {
        statuses.push_back(std::atoi(text.c_str() + at + 9));
        const std::size_t end = text.find("\r\n\r\n", at);
        if (end == std::string::npos)
            break;
        std::size_t length = 0;
        const std::string head = text.substr(at, end - at);
        for (const char* name : {"\r\nContent-Length: ", "\r\ncontent-length: "})
            if (const std::size_t field = head.find(name); field != std::string::npos)
                length = std::strtoul(head.c_str() + field + std::strlen(name), nullptr, 10);
        at = end + 4 + length;
    }
    return statuses;
}
