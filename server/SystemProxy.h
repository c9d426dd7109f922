// The proxy that the user's configuration names for one URL, asked of libproxy, which reads the
// desktop's proxy settings, runs auto-configuration scripts and does automatic detection.
#pragma once

#include <string>

// The first proxy named for `url` ("http://host:port", "socks5://host:port", ...); empty when the
// configuration says to go direct or cannot be read.
std::string systemProxyFor(const std::string& url);
