// One HTTP transfer over libcurl: the part of an exchange's attempt that touches the network.
#pragma once

#include "server/HttpExchange.h"

#include <cstddef>
#include <string>
#include <vector>

struct CCurlRequest {
    std::string url; // UTF-8
    bool post = false;
    std::vector<std::string> headerLines;
    std::string body;
    bool hasBody = false;
    HttpExchange::TimeLimits limits;
    std::string proxy; // empty: libcurl's own proxy settings (the proxy environment variables)
};

struct CCurlResponse {
    bool received = false; // a complete response of any status arrived
    long status = 0;       // its HTTP status
    std::string headers;   // of the final response, after any redirects
    std::string body;
};

// A response body larger than this fails the transfer, so a broken server cannot exhaust memory.
inline constexpr std::size_t maxResponseBody = 64u << 20;
// Redirects followed; never from https to http.
inline constexpr long maxRedirects = 5;

// Runs the transfer on a fresh handle: no cookies, no connection or state kept afterwards.
// Never throws; every failure gives `received` false.
CCurlResponse performTransfer(const CCurlRequest& request);
