// Socket activation: the listening socket that systemd (a .socket unit, or
// systemd-socket-activate) hands the server when it starts it on the first connection.
#pragma once

#include <string>

struct CActivatedSocket {
    int fd = -1;         // the listening socket, or -1
    std::string problem; // why what was handed over cannot be served on; empty otherwise
};

// The one listening TCP socket handed to this process (LISTEN_PID, LISTEN_FDS; read with
// libsystemd's sd_listen_fds, which also clears them for any child). fd -1 and no problem: the
// server was not started that way. fd -1 and a problem: more than one socket, or one that is
// not a listening TCP stream socket.
CActivatedSocket activatedSocket();

// "http://127.0.0.1:8614" for the socket's own address ("http://[::1]:8614" for IPv6; a socket
// on every address is named by its loopback one); empty when it has no IP address.
std::string socketBaseUrl(int fd);
