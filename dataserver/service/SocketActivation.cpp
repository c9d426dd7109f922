/*
 * Takes over a listening socket from systemd and turns a socket's bound address into a base URL.
 * activatedSocket leaves fd at -1 on every path but the last, so a caller tells an ordinary start
 * from a refused handover by whether problem is empty.
 */
#include "dataserver/service/SocketActivation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <systemd/sd-daemon.h>

CActivatedSocket activatedSocket()
{
    CActivatedSocket result;
    const int count = sd_listen_fds(1);
    if (count <= 0)
        return result; // not activated (or the variables were not meant for this process)
    if (count > 1) {
        result.problem = std::to_string(count) + " sockets were handed over; one is served";
        return result;
    }
    const int fd = SD_LISTEN_FDS_START;
    // Either IP family and, with port 0, any port will do; a negative result is an error and is
    // refused like a mismatch.
    if (sd_is_socket_inet(fd, AF_UNSPEC, SOCK_STREAM, 1, 0) <= 0) {
        result.problem = "the socket handed over is not a listening TCP socket";
        return result;
    }
    result.fd = fd;
    return result;
}

std::string socketBaseUrl(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        // The wildcard address is one to listen on, not one to put in a URL. The field is in
        // network byte order, hence htonl.
        if (v4->sin_addr.s_addr == htonl(INADDR_ANY))
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        return "http://" + std::string(text) + ":" + std::to_string(ntohs(v4->sin_port));
    }
    if (address.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        if (IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr))
            v6->sin6_addr = in6addr_loopback;
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        return "http://[" + std::string(text) + "]:" + std::to_string(ntohs(v6->sin6_port));
    }
    return {};
}
