// One HTTP request and its response: built with a URL, used once, destroyed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class HttpExchange {
public:
    // Time limits of one attempt, in milliseconds; 0 means no limit. `receive` is an
    // inactivity limit: the transfer fails when no byte arrives for that long.
    struct TimeLimits {
        long connect = 60000;
        long send = 30000;
        long receive = 30000;
    };

    // The full URL as wide text: scheme, host, optional port, path.
    explicit HttpExchange(std::wstring url);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // Header lines "Name: value", separated by CR LF or LF, added to the request unchanged.
    void SetExtraHeaders(const std::wstring& headers);
    // The request body; copied, sent with a matching Content-Length.
    void SetBody(const void* data, std::size_t size);
    // Seam for tests: shorter limits than the program's.
    void SetTimeLimits(const TimeLimits& limits);

    // Sends with "GET" or "POST" in any letter case; any other verb or an empty URL fails at
    // once and sends nothing. True when a response (of any status) arrived.
    bool Send(const std::wstring& verb);

    // The response body decoded to wide text; empty when nothing was received or decoded.
    std::wstring BodyText() const;

private:
    struct Impl;
    Impl* impl;
};
