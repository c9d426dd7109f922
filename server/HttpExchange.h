// One HTTP request and its response: built with a URL, used once, destroyed.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Opens the HTTP library now rather than in the first exchange's Send (a start-up does it on a
// thread of its own while the window system starts); from any thread.
void prepareHttpExchanges();

class HttpExchange {
public:
    // Time limits of one attempt, in milliseconds. `connect` covers name resolution and the
    // connection (0: libcurl's own default of 300 s); `send` and `receive` are inactivity limits
    // once connected (0: none): the attempt fails when no byte goes out, or once the request is
    // out no byte comes in, for that long. They are checked about once a second.
    // `total` bounds all attempts together, whatever the server does (0: no such limit).
    struct TimeLimits {
        long connect = 60000;
        long send = 30000;
        long receive = 30000;
        long total = 0;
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
    // Shorter limits than the default ones, or an overall one.
    void SetTimeLimits(const TimeLimits& limits);
    // Send gives up soon (within about a second) after `*cancel` becomes true; the flag must
    // outlive Send. Null: never cancelled.
    void SetCancelFlag(const std::atomic<bool>* cancel);

    // Sends with "GET" or "POST" in any letter case; any other verb or an empty URL fails at
    // once and sends nothing. At most three attempts; a GET whose page opens "<html>" but never
    // closes it is tried again. When the direct route fails, the proxy that the user's
    // configuration names for the URL is tried within the same attempt. Redirects are followed
    // (at most five, never from https to http); https certificates are always verified. True when
    // a response (of any status) arrived.
    bool Send(const std::wstring& verb);

    // The response body decoded to wide text (by the response's charset label, else in the
    // locale's character set); empty when nothing was received or decoded. A body over 64 MiB
    // counts as no response.
    std::wstring BodyText() const;
    // The same decoded body as UTF-8 (well-formed, no NUL: see server/TextDecoding.h).
    const std::string& BodyUtf8() const;
    // The UTF-8 body handed over without a copy; the exchange keeps an empty one.
    std::string TakeBodyUtf8();
    // The HTTP status of the response Send received; 0 when none arrived.
    long StatusCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
