// One HTTP transfer over libcurl: the part of an exchange's attempt that touches the network.
#pragma once

#include "server/HttpExchange.h"

#include <atomic>
#include <chrono>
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
    // The transfer is abandoned at this moment, whatever the server does (max: no limit), or
    // soon after `*cancel` becomes true.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool>* cancel = nullptr;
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

// libcurl's soname: the library is opened by this name the first time a transfer runs.
inline constexpr const char* curlSoname = "libcurl.so.4";

// Opens libcurl now, as the first transfer otherwise does; any thread, any number of times.
void prepareTransfers();

// Why the library of that name gives no libcurl to use (it cannot be opened, or a call the
// transfer makes is missing from it); empty when it does.
std::string curlLoadProblem(const char* soname);

// Runs the transfer on a fresh handle: no cookies, no connection or state kept afterwards.
// Never throws; every failure gives `received` false, libcurl missing included (said once on
// stderr).
CCurlResponse performTransfer(const CCurlRequest& request);
