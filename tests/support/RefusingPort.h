// A loopback port on which nothing listens: bound, never listening, so a connection is refused
// at once. Held for the object's life, so no other test run can take it meanwhile.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

class CRefusingPort {
public:
    CRefusingPort() : fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~CRefusingPort() { close(fd); }
    CRefusingPort(const CRefusingPort&) = delete;
    CRefusingPort& operator=(const CRefusingPort&) = delete;
    std::wstring Url(const std::wstring& path = L"/feed") const
    {
        return L"http://127.0.0.1:" + std::to_wstring(port) + path;
    }

private:
    int fd;
    int port = 0;
};
